/*
 * Finds paid instalments that may be reversed and decides whether the marked ones can go ahead.
 * Pesquisa assembles the statement from three list builders, binds the values and opens DimContas,
 * where only the in-memory mark VIRTUAL can be edited. LinhasMarcadas copies the marked rows into
 * plain structures, and VerificaEstorno checks those without touching the database itself, asking
 * its callbacks for limits and confirmations. The reversal is not carried out here: an accepted
 * result only carries the keys of the instalments.
 */
#include "ZVDBXCTE.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

TdmContasAEstornar* dmContasAEstornar = nullptr;

// Returns the one shared module, creating it when the global is null, either at first use or after
// the destructor has cleared it.
TdmContasAEstornar* CriaDmContasAEstornar()
{
    if (!dmContasAEstornar)
        dmContasAEstornar = new TdmContasAEstornar();
    return dmContasAEstornar;
}

static TRegistraCriacaoInicial s_registro(300, "dmContasAEstornar",
                                          [](QObject*) -> QObject* { return CriaDmContasAEstornar(); });

namespace {

// The literals hold accented text, so they are read as UTF-8; Latin-1 would garble the messages
// shown to the user.
QString N(const char* t) { return QString::fromUtf8(t); }
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// VLR_PARCIAIS adds up the open ('A') parts of the same instalment with a higher SUBPAR, leaving
// out cheques and cards; it is null when there are none. CAIXA_ is 'Aberto' when at least one
// operation of the instalment falls in no TR_CAI range, so an instalment without operations reads
// 'Fechado'. DOCUME joins series, terminal and number: 'A', ' 01' and '   123' with CNT_RO 5 give
// 'A/01-123[5]'.
void ListaSelecao(QStringList& l)
{
    l << N("SELECT") << N("(SELECT SUM(VLRPAR)") << N("FROM ZV_REC INT") << N("WHERE INT.CODFIL=REC.CODFIL")
      << N("AND INT.SEQUEN=REC.SEQUEN") << N("AND INT.NUMPAR=REC.NUMPAR") << N("AND INT.FLGEST='A'")
      << N("AND INT.SEQCHE IS NULL") << N("AND INT.CARTAO IS NULL")
      << N("AND INT.SUBPAR>COALESCE(REC.SUBPAR,' 0')) AS VLR_PARCIAIS,")
      << N("CLI.NOMCLI, CLI.ULTNOM, VEN.CODCLI, VEN.FILCLI, VEN.CODFIL, VEN.CODSER, VEN.SIGNAT,")
      << N("VEN.NUMECF, VEN.FLGEST AS FILIAL, VEN.NUMNOT, VEN.DATHOR, VEN.VLRLIQ, REC.SIGNAT, REC.SEQUEN,")
      << N("REC.NUMPAR, REC.SUBPAR, REC.DATVEN, REC.VLRPAR, REC.VLRPGT, REC.PAGAME, REC.CODMOE, REC.VLRTAX,")
      << N("REC.PORTAD, REC.FILUSU, REC.CODUSU, REC.FLGEST, REC.ATU_EM, REC.VLRDES, COB.DESCOB, REC.ESTCAN,")
      << N("OperacaoCaixa('REC',rec.codfil,rec.sequen,rec.numpar,rec.subpar) as OPEREC ,")
      << N("(SELECT COUNT(*)") << N("FROM ZV_CCC CCC") << N("WHERE CCC.CODVEN=REC.CODFIL") << N("AND CCC.SEQVEN=REC.SEQUEN")
      << N("AND CCC.NUMPAR=REC.NUMPAR") << N("AND CCC.SUBPAR=REC.SUBPAR) AS VINCCC, REC.CARTAO,") << N("VEN.CNT_RO,")
      << N("CASE WHEN") << N("(SELECT COUNT(*)") << N("FROM ZV_OPE OPE LEFT JOIN TR_CAI CAI ON OPE.CODFIL = CAI.CODFIL")
      << N("AND OPE.NUMECF = CAI.NUMECF") << N("AND OPE.TRN_ID BETWEEN CAI.ID_INI") << N("AND CAI.ID_FIM")
      << N("WHERE REC.CODFIL = OPE.FILREC") << N("AND REC.SEQUEN = OPE.SEQREC") << N("AND REC.NUMPAR = OPE.NUMPAR")
      << N("AND REC.SUBPAR = OPE.SUBPAR")
      // The back office's own operations (a reversal made here) belong to no cash session.
      << N("AND OPE.NUMECF <> '000'")
      << N("AND CAI.CODFIL IS NULL) > 0 THEN 'Aberto' ELSE 'Fechado' END AS CAIXA_,")
      << N("COALESCE(VEN.CODSER,'')||'/'||lTrim(COALESCE(VEN.NUMECF,''))||'-'||lTrim(COALESCE(VEN.NUMNOT,''))||"
           "CASE WHEN COALESCE(VEN.CNT_RO,0)>0 THEN '['||VEN.CNT_RO||']' ELSE '' END AS DOCUME,")
      << N("TIT.FLGEST AS TIT_FLGEST,") << N("TIT.CODFIL AS TIT_CODFIL,") << N("TIT.SEQUEN AS TIT_SEQUEN,")
      << N("CAST(CASE WHEN TIT.CODFIL IS NULL THEN 'F' ELSE 'T' END AS CHAR(1)) AS PAGO_PELO_BANCO");
}

// The customer is joined by code alone; the branch half of the key is the first condition in
// ListaCondicoes, so the two lists must stay together or customers with the same code in other
// branches would match. The bearer and bank title are optional, and their columns are null when
// absent.
void ListaOrigens(QStringList& l)
{
    l << N("FROM ZV_REC REC INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN")
      << N("INNER JOIN ZV_CLI CLI ON CLI.CODCLI = VEN.CODCLI") << N("LEFT  JOIN TD_COB COB ON COB.CODTAB = REC.PORTAD")
      << N("LEFT  JOIN ZV_TIT TIT ON TIT.FILREC = REC.CODFIL") << N("AND TIT.SEQREC = REC.SEQUEN")
      << N("AND TIT.PARREC = REC.NUMPAR") << N("AND TIT.SUBREC = REC.SUBPAR");
}

// The fixed conditions come first: a positive value and the state 'P'. Each optional filter then
// adds its line and its bound value together, under the name Pesquisa will look up.
void ListaCondicoes(const TCriteriosEstorno& c, QStringList& l, QVariantMap& p)
{
    l << N("WHERE CLI.FILCLI = VEN.FILCLI") << N("AND REC.VLRPAR > 0") << N("AND REC.FLGEST = 'P'");
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << N(linha);
        p.insert(N(nome), valor);
    };
    condicao(c.portador && Preenchido(c.codPortador), "AND REC.PORTAD = :PORTAD", "PORTAD",
             c.codPortador.trimmed().toLongLong());
    // Branch and code are applied as a pair; with either one blank, neither condition is written.
    const bool parceiro = c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar);
    condicao(parceiro, "AND VEN.FILCLI = :FILCLI", "FILCLI", c.filPar);
    condicao(parceiro, "AND VEN.CODCLI = :CODCLI", "CODCLI", c.codPar);
    condicao(Preenchido(c.codfil), "AND VEN.CODFIL = :CODFIL", "CODFIL", c.codfil);
    condicao(Preenchido(c.codser), "AND VEN.CODSER = :CODSER", "CODSER", c.codser);
    condicao(Preenchido(c.numecf), "AND VEN.NUMECF = :NUMECF", "NUMECF", c.numecf);
    // The number is trimmed and then filled with blanks on the left to 6 characters, so a typed
    // 123 is compared as '   123'.
    condicao(Preenchido(c.numnot), "AND VEN.NUMNOT = :NUMNOT", "NUMNOT", PreencheEsquerda(c.numnot.trimmed(), QLatin1Char(' '), 6));
    condicao(Preenchido(c.numpar), "AND REC.NUMPAR = :NUMPAR", "NUMPAR", c.numpar);
    // These arrive as finished SQL conditions and go in as text, not as parameters. Each must come
    // without a leading AND, which is added here: two entries become ' AND first' and ' AND
    // second' in a single list item.
    if (!c.condicoesData.isEmpty()) {
        QString datas;
        for (const QString& d : c.condicoesData)
            datas += N(" AND ") + d + QLatin1Char('\n');
        l << N("   ") + datas;
    }
}

} // namespace

// The position of each text is the value MontaSqlEstorno tests in `ordenacao`, so the two must be
// changed together. The last item, 3, has no branch there because the closing sort columns already
// order by document.
QStringList ItensOrdenacaoEstorno()
{
    return {N("Data x Documento"), N("Nome Fantasia x Docto."), N("Razão Social x Docto."), N("Documento")};
}

// Bearer and dates do not count as narrowing filters: a search by these alone still returns true.
// One document field or the partner option is enough for false.
bool PesquisaEstornoDemorada(const TCriteriosEstorno& c)
{
    return !c.parceiro && !Preenchido(c.codfil) && !Preenchido(c.codser) && !Preenchido(c.numecf) && !Preenchido(c.numnot)
           && !Preenchido(c.numpar);
}

QStringList MontaSqlEstorno(const TCriteriosEstorno& c, QVariantMap& parametros)
{
    QStringList l;
    ListaSelecao(l);
    ListaOrigens(l);
    ListaCondicoes(c, l, parametros);
    // The chosen column ends with a comma because the document columns always follow. They also
    // give rows with the same date or name a steady order.
    l << N(" ORDER BY");
    if (c.ordenacao == 0)
        l << N("VEN.DATHOR,");
    else if (c.ordenacao == 1)
        l << N("CLI.ULTNOM,");
    else if (c.ordenacao == 2)
        l << N("CLI.NOMCLI,");
    l << N("VEN.CODFIL,VEN.NUMNOT,REC.NUMPAR,REC.SUBPAR");
    return l;
}

// Checks run from the first row to the last and stop at the first refusal, with questions to the
// user left to the end. `linha` is an index into `marcadas`, not a dataset row, and is -1 when the
// refusal concerns no single row. An empty list returns at once, without calling any callback.
TResultadoEstorno VerificaEstorno(const QVector<TLinhaEstorno>& marcadas, const QDateTime& agora,
                                  const TVerificacoesEstorno& v)
{
    TResultadoEstorno r;
    if (marcadas.isEmpty())
        return r;
    // Clears the keys gathered so far, so that a refusal at the third row does not hand back the
    // first two as ready to reverse.
    const auto recusa = [&r](const QString& texto, int tipo, int linha) {
        r.mensagem = texto;
        r.tipo = tipo;
        r.linha = linha;
        r.notas.clear();
        return r;
    };
    // The branch's financial window: the first marked row only.
    if (!v.dataFilial(marcadas.first().PAGAME))
        return recusa(N("Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                        "Config em Outros - Filiais!"),
                      1, 0);
    QString titulos;
    for (int i = 0; i < marcadas.size(); ++i) {
        const TLinhaEstorno& l = marcadas[i];
        // An open cash session blocks only recent sales. A sale of the 10th at 15:00 is refused
        // until the 12th at 15:00; from that exact moment it passes, even if the session still
        // reads 'Aberto'.
        if (l.CAIXA_ == QLatin1String("Aberto") && l.DATHOR.addDays(2) > agora)
            return recusa(N("O caixa da venda ") + l.DOCUME.trimmed()
                              + N(" não está fechado. A venda deve ser cancelada no caixa."),
                          1, i);
        r.notas << TNota{l.CODFIL, l.SEQUEN, l.NUMPAR, l.SUBPAR};
        if (!v.dataUsuario(l.PAGAME))
            return recusa(N("A data de pagamento está fora dos limites de dias definido para o usuário!"), 2, i);
        // Linked paid titles do not refuse the row; they are collected so that one question can
        // cover them all.
        if (l.TIT_FLGEST.trimmed() == QLatin1String("P") && l.PAGO_PELO_BANCO == QLatin1String("T"))
            titulos += N("- Doc. Nº") + l.NUMNOT.trimmed() + N(" [") + l.NUMPAR.trimmed() + QLatin1Char('-')
                       + l.SUBPAR.trimmed() + N("]\r\n");
    }
    // Asked after the loop, so the user confirms only when no row has been refused. Without linked
    // titles the callback is not called. A negative answer gives an empty message and tipo 3,
    // which sets it apart from the other refusals.
    if (!titulos.isEmpty()
        && !v.confirmaTitulos(N("As seguintes parcelas estão vinculadas a títulos pagos:\r\n") + titulos
                              + N("Confirma também o cancelamento dos títulos?")))
        return recusa(QString(), 3, -1);
    // Runs last, once every other check has passed; its refusal also carries no message.
    if (!v.contaDiferenca())
        return recusa(QString(), 1, -1);
    r.aceito = true;
    return r;
}

// ------------------------------------------------------------------ data module

TdmContasAEstornar::TdmContasAEstornar(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmContasAEstornar"));
    // Cached updates let the marks be changed in the list without a write per row. The key needs
    // all four fields, since one instalment can have several SUBPAR rows.
    DimContas = new TZQuery(m_conexao, this);
    DimContas->Name = N("DimContas");
    DimContas->CachedUpdates = true;
    DimContas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    DimContas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, N("F"), 1);
    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT DISTINCT NOMCLI"), N("FROM ZV_CLI"), N("WHERE FILCLI = :FILCLI"), N("AND CODCLI = :CODCLI")});
}

// Another instance with its own connection can be destroyed without losing the shared module.
TdmContasAEstornar::~TdmContasAEstornar()
{
    if (dmContasAEstornar == this)
        dmContasAEstornar = nullptr;
}

// The fallback is resolved at each call and not stored, so a null member means the default
// connection of that moment.
TZConnection* TdmContasAEstornar::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TdmContasAEstornar::AbreParceiro(const QString& filcli, const QString& codcli)
{
    Parceiro->Close();
    Parceiro->ParamByName(N("FILCLI")).SetAsString(filcli);
    Parceiro->ParamByName(N("CODCLI")).SetAsString(codcli);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

// Closes the earlier result, assigns the new statement and only then binds its parameters. When
// nothing is found the dataset is closed again, so callers can take an active DimContas after a
// search as one with rows.
int TdmContasAEstornar::Pesquisa(const TCriteriosEstorno& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    DimContas->SQL().Assign(MontaSqlEstorno(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        DimContas->ParamByName(it.key()).SetValue(it.value());
    DimContas->Open();
    if (DimContas->IsEmpty()) {
        DimContas->Close();
        return 0;
    }
    for (const char* campo : {"VLRLIQ", "VLRPAR", "VLRPGT"})
        ConfiguraCampoNumerico(DimContas->FindField(N(campo)), 10, 2, false, 0);
    // compare() gives 0 only for VIRTUAL, whatever its case, so that field alone stays writable.
    // It runs after Open because it walks the fields of the opened result.
    for (int i = 0; i < DimContas->FieldCount(); ++i)
        DimContas->Fields(i).ReadOnly = DimContas->Fields(i).FieldName().compare(N("VIRTUAL"), Qt::CaseInsensitive) != 0;
    return DimContas->RecordCount();
}

void TdmContasAEstornar::FechaPesquisa()
{
    if (!DimContas->Active())
        return;
    // An edit in progress, such as a mark not yet posted, is cancelled before closing. The filter
    // is switched off so that the next result does not open with rows hidden.
    if (DimContas->State() != TZDataSetState::dsBrowse)
        DimContas->Cancel();
    DimContas->SetFiltered(false);
    DimContas->Close();
}

// The tests go from cheap to dependent: the field is read only when the dataset is open and has a
// current row.
bool TdmContasAEstornar::LinhaMarcada() const
{
    return DimContas->Active() && !DimContas->IsEmpty() && DimContas->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T");
}

// Adds the column named by the caller over the marked rows, reading by index so the cursor does
// not move. With VLRPAR of 80.00 and 20.00 marked and 50.00 unmarked the sum is 100.00.
Currency TdmContasAEstornar::SomaMarcadas(const QString& campo) const
{
    TZQuery* q = DimContas;
    if (!q->Active())
        return Currency();
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const int coluna = q->IndiceCampo(campo);
    Currency soma;
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        if (q->ValorLinha(i, marca).toString() == QLatin1String("T"))
            soma += CurrencyDeVariant(q->ValorLinha(i, coluna));
    return soma;
}

// The result and `linhas` grow in step: entry k was read from dataset row linhas[k]. With rows 1
// and 4 marked, `linhas` receives 1 and 4, so a refusal with linha 1 points to dataset row 4.
// Positions are appended without clearing, so the caller must pass an empty vector, or null when
// they are not needed.
QVector<TLinhaEstorno> TdmContasAEstornar::LinhasMarcadas(QVector<int>* linhas) const
{
    QVector<TLinhaEstorno> r;
    TZQuery* q = DimContas;
    if (!q->Active())
        return r;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const auto v = [q](int linha, const char* c) { return q->ValorLinha(linha, q->IndiceCampo(N(c))); };
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        if (q->ValorLinha(i, marca).toString() != QLatin1String("T"))
            continue;
        TLinhaEstorno l;
        l.CODFIL = v(i, "CODFIL").toString();
        l.SEQUEN = v(i, "SEQUEN").toString();
        l.NUMPAR = v(i, "NUMPAR").toString();
        l.SUBPAR = v(i, "SUBPAR").toString();
        l.NUMNOT = v(i, "NUMNOT").toString();
        l.DOCUME = v(i, "DOCUME").toString();
        l.CAIXA_ = v(i, "CAIXA_").toString();
        l.TIT_FLGEST = v(i, "TIT_FLGEST").toString();
        l.PAGO_PELO_BANCO = v(i, "PAGO_PELO_BANCO").toString();
        l.DATHOR = v(i, "DATHOR").toDateTime();
        l.PAGAME = v(i, "PAGAME").toDateTime();
        r << l;
        if (linhas)
            *linhas << i;
    }
    return r;
}
