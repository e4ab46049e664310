/*
 * Searches open title instalments, lets the user mark and adjust them in memory, and posts the
 * marked ones as received in one transaction. MontaSqlRecebeTitulos builds the statement that
 * Pesquisa opens in qrDin_Contas, and PreparaBaixa must then fill the proposed amounts before
 * edits begin. Edits pass through AplicaEdicao, which copies the row into a plain struct, runs the
 * rules of AplicaEdicaoTitulo on it and writes the result back. The m_aplicando flag shuts the
 * edit reactions out while code itself writes the row. LinhasMarcadas and MensagensBaixa report
 * what is incomplete, and GravaRecebimentos writes the rows.
 */
#include "ZVDBXTIR.h"

#include "ZVUCalcRecebimento.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

TdmRecebeTitulos* dmRecebeTitulos = nullptr;

TdmRecebeTitulos* CriaDmRecebeTitulos()
{
    // The instance is made on the first call and reused afterwards. The destructor sets the
    // pointer back to null, so a call after destruction builds a new module instead of returning a
    // dangling one.
    if (!dmRecebeTitulos)
        dmRecebeTitulos = new TdmRecebeTitulos();
    return dmRecebeTitulos;
}

// Runs during static initialisation, so the callback must not depend on the module existing. It
// goes through CriaDmRecebeTitulos and therefore hands back an instance that was already made.
static TRegistraCriacaoInicial s_registro(300, "dmRecebeTitulos", [](QObject*) -> QObject* { return CriaDmRecebeTitulos(); });

namespace {

// Decodes as UTF-8 because literals here carry accents, as in "Razão Social x Docto."; a Latin-1
// reading would garble them.
QString N(const char* t) { return QString::fromUtf8(t); }
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }
QString Alinha(const QString& s, int n) { return PreencheEsquerda(s.trimmed(), QLatin1Char(' '), n); }

void ListaSelecao(QStringList& l)
{
    // OLDPGT is a second copy of VLRPGT that the edit rules use as the last accepted amount, and
    // PARCIAL is a constant 'F' that lives only in the result. TITCTA comes from the instalment's
    // own account, CODPAG from the one on the title. *DATCAL* is a marker that
    // MontaSqlRecebeTitulos must replace before the statement can run.
    l << N("SELECT CLI.NOMCLI, CLI.ULTNOM, TRC.VLTXJU, TRC.INCOJU, TRC.INTPJU, TRC.VLTXMU, TRC.INTPMU, TRC.CODSER,")
      << N("TRC.SUBSER, TRC.NUMNOT, TRC.VLRLIQ, TRC.CODMOE, MOE.DESMOE, PTR.FILUSU, PTR.CODUSU, PTR.ATU_EM, PTR.SIGNAT,")
      << N("PTR.FILCTA, PTR.SEQUEN, PTR.CODFIL, PTR.NUMPAR, PTR.SUBPAR, PTR.DATVEN, PTR.SEQCTA, PTR.VLRPAR, PTR.DATPGT,")
      << N("PTR.FLGEST, PTR.TIPCTA, PTR.VLRDIF, PTR.VLRDES, PTR.VLRPGT, PTR.VLRPGT AS OLDPGT,")
      << N("CALCPTRATU(PTR.CODFIL,PTR.SEQUEN,PTR.NUMPAR,PTR.SUBPAR,0,*DATCAL*) AS VLRCOR,")
      << N("TO_CHAR('F') AS PARCIAL, PTR.DATPRX, cast(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) as varchar(255)) as TITCTA,")
      << N("cast(COD_TITCTA(TRC.FILPAG, TRC.SEQPAG) as varchar(255)) as CODPAG")
      << N("FROM ZV_PTR PTR INNER JOIN ZV_TRC TRC ON TRC.CODFIL = PTR.CODFIL AND TRC.SEQUEN = PTR.SEQUEN")
      // An outer join: a title in the base currency (CODMOE 0, or none at all) has no row of
      // its own in TD_MOE and must still be listed.
      << N("LEFT OUTER JOIN TD_MOE MOE ON MOE.CODTAB = COALESCE(TRC.CODMOE, 0)")
      << N("INNER JOIN ZV_CLI CLI ON TRC.FILPAR = CLI.FILCLI AND TRC.CODPAR = CLI.CODCLI")
      << N("LEFT OUTER JOIN ZV_CTA CTA ON CTA.CODFIL = PTR.FILCTA AND CTA.SEQUEN = PTR.SEQCTA AND CTA.TIPCTA = PTR.TIPCTA");
}

// The rules write columns the user may not type into (the difference, the account).
void Escreve(TZQuery* q, const char* campo, const QVariant& valor)
{
    // An equal value, or null over null, is not written, so the row is not touched without need.
    // Otherwise the read-only state is lifted just for the write and then put back as it was
    // found.
    TZField& f = q->FieldByName(N(campo));
    if (f.Value() == valor || (f.IsNull() && !valor.isValid()))
        return;
    const bool leitura = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(valor);
    f.ReadOnly = leitura;
}

} // namespace

QStringList ItensOrdenacaoRecebeTitulos()
{
    // The position in this list is the value of `ordenacao` that MontaSqlRecebeTitulos tests, so
    // reordering the items here means changing the comparisons there too.
    return {N("Data x Documento"), N("Nome Fantasia x Docto."), N("Razão Social x Docto."), N("Documento")};
}

// Returns the statement as lines and fills `p` with the value of each parameter the lines mention;
// Pesquisa binds exactly what it finds in `p`.
QStringList MontaSqlRecebeTitulos(const TCriteriosRecebeTitulos& c, QVariantMap& p)
{
    QStringList l;
    ListaSelecao(l);
    l << N(" WHERE PTR.FLGEST = 'A'");
    // Adds the condition and its parameter together, so no placeholder is left without a value and
    // no value is bound to a name the text lacks.
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << N(linha);
        p.insert(N(nome), valor);
    };
    // A partner is identified by branch and code together. With either one blank, the filter is
    // dropped entirely rather than matching on half a key.
    const bool parceiro = c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar);
    condicao(parceiro, "   AND TRC.FILPAR = :FILPAR", "FILPAR", c.filPar);
    condicao(parceiro, "   AND TRC.CODPAR = :CODPAR", "CODPAR", Alinha(c.codPar, 6));
    condicao(Preenchido(c.codfil), "   AND TRC.CODFIL = :CODFIL", "CODFIL", c.codfil);
    // These keys are compared as right-aligned text, so what was typed is filled with blanks to
    // the column's width: instalment "7" is searched as " 7". Without the filling, a short number
    // would not equal the stored key.
    condicao(Preenchido(c.codser), "   AND TRC.CODSER = :CODSER", "CODSER", PreencheEsquerda(c.codser, QLatin1Char(' '), 2));
    condicao(Preenchido(c.subser), "   AND TRC.SUBSER = :SUBSER", "SUBSER", PreencheEsquerda(c.subser, QLatin1Char(' '), 3));
    condicao(Preenchido(c.numnot), "   AND TRC.NUMNOT = :NUMNOT", "NUMNOT", PreencheEsquerda(c.numnot, QLatin1Char(' '), 9));
    condicao(Preenchido(c.numpar), "   AND PTR.NUMPAR = :NUMPAR", "NUMPAR", PreencheEsquerda(c.numpar, QLatin1Char(' '), 2));
    condicao(c.desde, "   AND PTR.DATVEN >= :VENDESDE", "VENDESDE", QDateTime(c.vencimentoDesde, QTime(0, 0)));
    condicao(c.ate, "   AND PTR.DATVEN <= :VENATE", "VENATE", QDateTime(c.vencimentoAte, QTime(0, 0)));
    l << N(" ORDER BY");
    // Choice 3 adds no leading column, and neither does an unexpected value: the document columns
    // below then decide the order alone. For the other choices they settle ties, such as several
    // instalments due on one day.
    if (c.ordenacao == 0)
        l << N("PTR.DATVEN,");
    else if (c.ordenacao == 1)
        l << N("CLI.ULTNOM,");
    else if (c.ordenacao == 2)
        l << N("CLI.NOMCLI,");
    l << N("PTR.CODFIL,TRC.CODSER,TRC.NUMNOT,PTR.NUMPAR,PTR.SUBPAR");
    // The receipt date comes from the date control, never from typed text.
    const QString data = QStringLiteral("TO_DATE('%1','%2')").arg(c.recebimento.toString(N("ddMMyyyy")), N("DDMMYYYY"));
    // The date goes into the text as a literal of eight digits, day, month and year, and the mask
    // beside it makes the database read it the same way whatever its own date setting.
    for (QString& linha : l)
        linha = SubstituiTexto(linha, N("*DATCAL*"), data, false);
    return l;
}

// Received plus open balance, in the base currency, less the corrected value: 95 received with no
// balance on 100 gives -5, a discount, and 103 gives 3, a surcharge. The width of 7 puts a blank
// before a short result such as 0.0000, which GravaRecebimentos trims.
QString DiferencaRecebimento(Currency recebido, double saldoConvertido, Currency corrigido)
{
    return QString::asprintf("%7.4f", recebido.ParaReal() + saldoConvertido - corrigido.ParaReal());
}

// Only "1" and "2" restrict. Null, blank or another value gives Permite, which includes the
// invalid value AutorizacaoBaixa returns when its query finds no branch.
TRegraFilial RegraBaixaFilial(const QVariant& autbai)
{
    const QString v = autbai.toString().trimmed();
    if (v == QLatin1String("1"))
        return TRegraFilial::Avisa;
    if (v == QLatin1String("2"))
        return TRegraFilial::Proibe;
    return TRegraFilial::Permite;
}

// Gathers the problems of the marked rows instead of stopping at the first, so one row can add up
// to three lines. An empty result means that nothing was found missing.
QString MensagensBaixa(const QVector<TLinhaBaixaTitulo>& marcadas)
{
    QString r;
    for (const TLinhaBaixaTitulo& l : marcadas) {
        if (l.parcial && !l.temProximo)
            r += QStringLiteral("Parc. [%1.%2] %3 sem próximo vencimento.").arg(l.NUMPAR, l.SUBPAR, l.ULTNOM) + N("\r\n");
        if (!l.temConta)
            r += N("Título:") + l.NUMNOT + N("  não possue conta.") + N("\r\n");
        if (!l.temPagamento)
            r += N("Data de Pagamento não foi informada.") + N("\r\n");
    }
    return r;
}

// Applies the rules of one edited field to `v` alone and touches no dataset, so the caller can
// still discard the outcome. The conversion comes in as a function and is called only when there
// is a balance to value.
TResultadoEdicaoTitulo AplicaEdicaoTitulo(TValoresLinhaTitulo& v, TCampoTitulo campo,
                                           const std::function<double(Currency)>& converte)
{
    TResultadoEdicaoTitulo r;
    // A partial receipt needs a next due date, and the instalment's own due date is proposed only
    // when none is there, so a date already chosen survives. Without a balance the date is
    // removed.
    const auto proximoPeloParcial = [&v] {
        if (v.parcial && !v.DATPRX.isValid())
            v.DATPRX = v.DATVEN;
        else if (!v.parcial)
            v.DATPRX = QDateTime();
    };
    switch (campo) {
    case TCampoTitulo::PARCIAL:
        // The partial mark has to agree with the balance. Marking it with a balance of 0, or
        // clearing it with a balance of 40, is refused: the mark goes back to what it was and the
        // notice says why.
        if (v.parcial && v.VLRDIF <= Currency()) {
            r.aviso = N("Saldo precisa ser maior que zero!");
            v.parcial = false;
        } else if (!v.parcial && v.VLRDIF > Currency()) {
            r.aviso = N("Saldo precisa ser igual a zero!");
            v.parcial = true;
        }
        proximoPeloParcial();
        return r;
    case TCampoTitulo::DATPRX:
        // The next due date may not fall before the current one; an earlier day is raised to
        // DATVEN. Only the days are compared, so the time of day plays no part.
        if (v.DATPRX.isValid() && v.DATVEN.isValid() && v.DATPRX.date() < v.DATVEN.date())
            v.DATPRX = v.DATVEN;
        return r;
    case TCampoTitulo::VLRPGT:
    case TCampoTitulo::VLRDIF:
        // Negative amounts become zero before anything is derived from them, so the change, the
        // difference and the partial mark all work from the corrected figures.
        if (v.VLRPGT < Currency())
            v.VLRPGT = Currency();
        if (v.VLRDIF < Currency())
            v.VLRDIF = Currency();
        if (campo == TCampoTitulo::VLRPGT) {
            // The change is measured from the last accepted amount, which then moves on: going
            // from 100 to 80 gives -20 and leaves OLDPGT at 80, so the next edit counts from 80.
            // The order of these two lines matters.
            r.variacaoRecebido = v.VLRPGT - v.OLDPGT;
            v.OLDPGT = v.VLRPGT;
        }
        // With 60 received, a balance of 40 in the base currency and a corrected value of 100, the
        // difference is 60 + 40 - 100 = 0 and the row becomes partial. If the balance is then set
        // to 0, the difference is -40, the mark is cleared and the next due date goes with it.
        v.VLRDES = DiferencaRecebimento(v.VLRPGT, v.VLRDIF == Currency() ? 0.0 : converte(v.VLRDIF), v.VLRCOR);
        v.parcial = v.VLRDIF != Currency();
        proximoPeloParcial();
        return r;
    }
    return r;
}

// ------------------------------------------------------------------ data module

TdmRecebeTitulos::TdmRecebeTitulos(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmRecebeTitulos"));
    qrDin_Contas = new TZQuery(m_conexao, this);
    qrDin_Contas->Name = N("qrDin_Contas");
    // Edits to the result stay in memory. GravaRecebimentos does not apply them through this
    // query; it reads the marked rows and runs UpdateContas for each.
    qrDin_Contas->CachedUpdates = true;
    qrDin_Contas->KeyFields = N("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // The user's mark, 'T' or 'F', exists only in memory and is not a column of the search, so a
    // new search starts with nothing marked.
    qrDin_Contas->AdicionaCampoMemoria(N("VIRTUAL"), QMetaType::QString, N("F"), 1);
    UpdateContas = new TZQuery(m_conexao, this);
    UpdateContas->Name = N("UpdateContas");
    // The final condition on FLGEST makes the statement touch no row when the instalment is no
    // longer open, which is how GravaRecebimentos notices it. VLRDES is bound as text and so needs
    // the cast.
    UpdateContas->SQL().Assign({N("update ZV_PTR"), N("set"), N("  FLGEST = :FLGEST,"), N("  DATPGT = :DATPGT,"),
                                N("  DATPRX = :DATPRX,"), N("  ATU_EM = :ATU_EM,"), N("  VLRPGT = :VLRPGT,"),
                                N("  FILUSU = :FILUSU,"), N("  CODUSU = :CODUSU,"), N("  VLRDIF = :VLRDIF,"),
                                N("  SIGNAT = :SIGNAT,"), N("  SEQCTA = :SEQCTA,"), N("  TIPCTA = :TIPCTA,"),
                                N("  FILCTA = :FILCTA,"), N("  VLRDES = CAST(:VLRDES AS NUMERIC)"), N("where"),
                                N("  SEQUEN = :OLD_SEQUEN and"), N("  CODFIL = :OLD_CODFIL and"),
                                N("  NUMPAR = :OLD_NUMPAR and"), N("  SUBPAR = :OLD_SUBPAR and"), N("  FLGEST = 'A'")});
    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = N("Parceiro");
    Parceiro->SQL().Assign({N("SELECT DISTINCT NOMCLI"), N("  FROM ZV_CLI"), N(" WHERE FILCLI = :FILFOR"), N("   AND CODCLI = :CODFOR")});
    TipContas = new TZQuery(m_conexao, this);
    TipContas->Name = N("TipContas");
    TipContas->SQL().Assign({N("SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, CTA.USOCTA,"),
                             N("       cast(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) as varchar(255)) AS TITCTA"),
                             N("  FROM ZV_CTA CTA"), N(" WHERE CTA.TIPCTA = 'N'"), N("   AND CTA.USOCTA IN ('O','B','P')"),
                             N(" ORDER BY TITCTA")});
    qrVerificaBaixa = new TZQuery(m_conexao, this);
    qrVerificaBaixa->Name = N("qrVerificaBaixa");
    // Compares the first eight characters of CGCFIL of two branches. When they agree, the answer
    // is BAIFIL of branch :pcodfil, otherwise its BAIOUT; the settings of branch :pcodemp are not
    // consulted.
    qrVerificaBaixa->SQL().Assign(
        {N("SELECT CASE WHEN SUBSTR(DFIL.CGCFIL,1,8) = (SELECT SUBSTR(CGCFIL,1,8) FROM TD_FIL WHERE CODFIL = :pcodemp)"),
         N("            THEN DFIL.BAIFIL"), N("            ELSE DFIL.BAIOUT"), N("        END AS AUTBAI"),
         N("FROM TD_FIL DFIL"), N("WHERE DFIL.CODFIL = :pcodfil")});
}

TdmRecebeTitulos::~TdmRecebeTitulos()
{
    // Clears the shared pointer only if it refers to this object, so destroying a separately built
    // module leaves the shared one reachable.
    if (dmRecebeTitulos == this)
        dmRecebeTitulos = nullptr;
}

TZConnection* TdmRecebeTitulos::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TdmRecebeTitulos::AbreParceiro(const QString& filfor, const QString& codfor)
{
    // Closed first so that the new parameters take effect on a fresh run. The query is left open,
    // and the caller can read NOMCLI from it when the result is true.
    Parceiro->Close();
    Parceiro->ParamByName(N("FILFOR")).SetAsString(filfor);
    Parceiro->ParamByName(N("CODFOR")).SetAsString(codfor);
    Parceiro->Open();
    return !Parceiro->IsEmpty();
}

void TdmRecebeTitulos::AbreContas()
{
    TipContas->Close();
    TipContas->Open();
}

int TdmRecebeTitulos::Pesquisa(const TCriteriosRecebeTitulos& c)
{
    // The former result has to be closed before its SQL is replaced, along with any edit or filter
    // still active on it.
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Contas->SQL().Assign(MontaSqlRecebeTitulos(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrDin_Contas->ParamByName(it.key()).SetValue(it.value());
    qrDin_Contas->Open();
    // An empty result is closed again, so after a search an active qrDin_Contas means there is at
    // least one row.
    if (qrDin_Contas->IsEmpty()) {
        qrDin_Contas->Close();
        return 0;
    }
    for (const char* campo : {"VLRCOR", "VLRPGT", "OLDPGT", "VLRPAR", "VLRLIQ", "VLRDIF", "VLRDES"})
        ConfiguraCampoNumerico(qrDin_Contas->FindField(N(campo)), 10, 2, false, 0);
    // A corrected value of 0 (no exchange rate up to the date) reads "<Sem Câmbio>".
    TZField& corrigido = qrDin_Contas->FieldByName(N("VLRCOR"));
    // The sections of the format are positive, negative and zero. The negative one is left empty
    // between the semicolons, and the text takes the place of zero.
    corrigido.DisplayFormat = MontaFormatoNumerico(10, 2, false, 0) + QStringLiteral(";;") + TextoSemCambio();
    return qrDin_Contas->RecordCount();
}

// Expects the open result of Pesquisa and turns each row into a proposal to receive the full
// corrected value on the given date. It overwrites earlier edits, so it belongs right after the
// search.
void TdmRecebeTitulos::PreparaBaixa(const QDate& recebimento)
{
    TZQuery* q = qrDin_Contas;
    // Keeps AplicaEdicao and AplicaConta from reacting while the rows are filled. Without it,
    // setting TITCTA could make AplicaConta replace the account columns that are meant to stay.
    m_aplicando = true;
    // The accepted balances are keyed by row number, which means nothing once another result is
    // loaded.
    m_saldosAceitos.clear();
    q->DisableControls();
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = false;
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        const QVariant corrigido = q->FieldByName(N("VLRCOR")).Value();
        // Both amounts start equal, so the first edit of VLRPGT is measured from the proposed
        // value and not from the stored one.
        q->FieldByName(N("VLRPGT")).SetValue(corrigido);
        q->FieldByName(N("OLDPGT")).SetValue(corrigido);
        q->FieldByName(N("DATPRX")).Clear();
        q->FieldByName(N("DATPGT")).SetAsDateTime(QDateTime(recebimento, QTime(0, 0)));
        // The title's expected account is what "Conta" shows; the instalment's own account
        // columns stay as they were until the user chooses one.
        q->FieldByName(N("TITCTA")).SetValue(q->FieldByName(N("CODPAG")).Value());
        // Received as proposed (the corrected value, no balance) there is neither discount nor
        // surcharge: VLRDES starts as "0.0000", not the stored value the search read.
        q->FieldByName(N("VLRDES")).SetValue(DiferencaRecebimento(CurrencyDeVariant(corrigido), 0.0, CurrencyDeVariant(corrigido)));
        q->Post();
    }
    q->First();
    q->EnableControls();
    m_aplicando = false;
}

void TdmRecebeTitulos::FechaPesquisa()
{
    if (!qrDin_Contas->Active())
        return;
    // A half-typed row is abandoned rather than posted, since the result is about to go away.
    if (qrDin_Contas->State() != TZDataSetState::dsBrowse)
        qrDin_Contas->Cancel();
    qrDin_Contas->SetFiltered(false);
    qrDin_Contas->Close();
}

// The branch doing the posting is the one whose settings are read; the title's branch serves only
// for the comparison. RegraBaixaFilial turns the answer into a rule.
QVariant TdmRecebeTitulos::AutorizacaoBaixa(const QString& filialAtual, const QString& filialTitulo)
{
    qrVerificaBaixa->Close();
    qrVerificaBaixa->ParamByName(N("pcodfil")).SetAsString(filialAtual);
    qrVerificaBaixa->ParamByName(N("pcodemp")).SetAsString(filialTitulo);
    qrVerificaBaixa->Open();
    const QVariant v = qrVerificaBaixa->IsEmpty() ? QVariant() : qrVerificaBaixa->FieldByName(N("AUTBAI")).Value();
    qrVerificaBaixa->Close();
    return v;
}

bool TdmRecebeTitulos::LinhaMarcada(int linha) const
{
    TZQuery* q = qrDin_Contas;
    // Rows count from 0 here. The limits are checked first, so a closed result or an index outside
    // it simply counts as unmarked.
    return q->Active() && linha >= 0 && linha < q->RecordCount()
           && q->ValorLinha(linha, q->IndiceCampo(N("VIRTUAL"))).toString() == QLatin1String("T");
}

bool TdmRecebeTitulos::LinhaAtualMarcada() const
{
    // RecNo counts from 1 and LinhaMarcada from 0, hence the subtraction.
    return qrDin_Contas->Active() && !qrDin_Contas->IsEmpty() && LinhaMarcada(qrDin_Contas->RecNo() - 1);
}

void TdmRecebeTitulos::DefineMarca(int linha, bool marcada)
{
    qrDin_Contas->DefineValorMemoria(linha, qrDin_Contas->IndiceCampo(N("VIRTUAL")), marcada ? N("T") : N("F"));
}

// Reads by row index and so does not move the current row under the user. A closed result or one
// with no marks sums to zero.
Currency TdmRecebeTitulos::SomaMarcadas(const QString& campo) const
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

int TdmRecebeTitulos::QuantidadeMarcadas() const
{
    int n = 0;
    for (int i = 0; qrDin_Contas->Active() && i < qrDin_Contas->RecordCount(); ++i)
        n += LinhaMarcada(i) ? 1 : 0;
    return n;
}

// Reacts to an edit of the current row and returns the notice to show, empty when there is none.
// The row is changed only after the rules and the currency conversion have succeeded.
QString TdmRecebeTitulos::AplicaEdicao(TCampoTitulo campo)
{
    TZQuery* q = qrDin_Contas;
    if (m_aplicando || !q->Active() || q->IsEmpty())
        return QString();
    // A row without a branch is not a title from the search, so the edit is cancelled instead of
    // being run through the rules.
    if (q->FieldByName(N("CODFIL")).AsString().isEmpty()) {
        q->Cancel();
        return QString();
    }
    TValoresLinhaTitulo v;
    v.VLRPGT = q->FieldByName(N("VLRPGT")).AsCurrency();
    v.OLDPGT = q->FieldByName(N("OLDPGT")).AsCurrency();
    v.VLRDIF = q->FieldByName(N("VLRDIF")).AsCurrency();
    v.VLRCOR = q->FieldByName(N("VLRCOR")).AsCurrency();
    v.parcial = q->FieldByName(N("PARCIAL")).AsString() == QLatin1String("T");
    v.DATVEN = q->FieldByName(N("DATVEN")).AsDateTime();
    // The rules recognise a missing date by its being invalid, so null is turned into an empty
    // QDateTime explicitly.
    v.DATPRX = q->FieldByName(N("DATPRX")).IsNull() ? QDateTime() : q->FieldByName(N("DATPRX")).AsDateTime();
    v.VLRDES = q->FieldByName(N("VLRDES")).AsString();
    // A title without a currency is in the base currency.
    const QString moeda = q->FieldByName(N("CODMOE")).IsNull() ? N("0") : q->FieldByName(N("CODMOE")).AsString();
    const QDateTime pagamento = q->FieldByName(N("DATPGT")).AsDateTime();
    const int linha = q->LinhaAtual();
    bool semCambio = false;
    // A missing rate must not leave the rules through an exception. The failure is noted in
    // `semCambio`, and the 0.0 returned only lets the calculation finish: `v` is a copy and is
    // dropped below.
    const TResultadoEdicaoTitulo r = AplicaEdicaoTitulo(v, campo, [&](Currency saldo) {
        try {
            return ConverteMoeda(moeda, N("0"), pagamento, saldo.ParaReal());
        } catch (const Exception&) {
            semCambio = true;
            return 0.0;
        }
    });
    if (semCambio) {
        // The balance cannot be valued in the base currency at the receipt date: the typed
        // amount is taken back and the row stays as it was.
        m_aplicando = true;
        // OLDPGT in the row still holds the amount before this edit, because only the copy was
        // advanced. The balance has no such column, so it comes from the last one accepted for
        // this row, or from the value the search read if none was accepted yet.
        if (campo == TCampoTitulo::VLRPGT)
            Escreve(q, "VLRPGT", q->FieldByName(N("OLDPGT")).Value());
        else
            Escreve(q, "VLRDIF", m_saldosAceitos.value(linha, q->FieldByName(N("VLRDIF")).OldValue()));
        m_aplicando = false;
        return N("Não há câmbio da moeda do título na data do pagamento: a parcela não foi alterada.");
    }
    // Recorded after an edit of either amount, so that a later balance that cannot be converted
    // returns to this one and not to the value first read.
    if (campo == TCampoTitulo::VLRPGT || campo == TCampoTitulo::VLRDIF)
        m_saldosAceitos.insert(linha, v.VLRDIF.ParaVariant());
    m_aplicando = true;
    const auto define = [q](const char* campoNome, const QVariant& valor) { Escreve(q, campoNome, valor); };
    // Edits of the mark or the date leave the amounts alone, so only the two columns below are
    // written for them.
    if (campo == TCampoTitulo::VLRPGT || campo == TCampoTitulo::VLRDIF) {
        define("VLRPGT", v.VLRPGT.ParaVariant());
        define("OLDPGT", v.OLDPGT.ParaVariant());
        define("VLRDIF", v.VLRDIF.ParaVariant());
        define("VLRDES", v.VLRDES);
    }
    define("PARCIAL", v.parcial ? N("T") : N("F"));
    define("DATPRX", v.DATPRX.isValid() ? QVariant(v.DATPRX) : QVariant());
    m_aplicando = false;
    return r.aviso;
}

// Translates the chosen account title into its three key columns. An empty title, or an account
// list that is not open, clears all three, and the row is then reported as having no account.
void TdmRecebeTitulos::AplicaConta()
{
    TZQuery* q = qrDin_Contas;
    if (m_aplicando)
        return;
    const QString titcta = q->FieldByName(N("TITCTA")).AsString();
    QVariant codfil, sequen, tipcta;
    if (!titcta.isEmpty() && TipContas->Active()) {
        const QStringList chave{N("TITCTA")};
        codfil = TipContas->Lookup(chave, {titcta}, N("CODFIL"));
        sequen = TipContas->Lookup(chave, {titcta}, N("SEQUEN"));
        tipcta = TipContas->Lookup(chave, {titcta}, N("TIPCTA"));
    }
    m_aplicando = true;
    Escreve(q, "FILCTA", codfil);
    Escreve(q, "SEQCTA", sequen);
    Escreve(q, "TIPCTA", tipcta);
    m_aplicando = false;
}

// Snapshot of the marked rows for MensagensBaixa, taken by index without moving the current row.
QVector<TLinhaBaixaTitulo> TdmRecebeTitulos::LinhasMarcadas() const
{
    QVector<TLinhaBaixaTitulo> r;
    TZQuery* q = qrDin_Contas;
    const auto v = [q](int linha, const char* c) { return q->ValorLinha(linha, q->IndiceCampo(N(c))); };
    for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
        if (!LinhaMarcada(i))
            continue;
        TLinhaBaixaTitulo l;
        l.NUMPAR = v(i, "NUMPAR").toString();
        l.SUBPAR = v(i, "SUBPAR").toString();
        l.ULTNOM = v(i, "ULTNOM").toString();
        l.NUMNOT = v(i, "NUMNOT").toString();
        l.parcial = v(i, "PARCIAL").toString() == QLatin1String("T");
        l.temProximo = !v(i, "DATPRX").isNull() && v(i, "DATPRX").isValid();
        // What counts is the account key that will be stored, not the title on screen:
        // PreparaBaixa may show a TITCTA while SEQCTA is still empty, and such a row is reported.
        l.temConta = !v(i, "SEQCTA").isNull() && v(i, "SEQCTA").isValid() && !v(i, "SEQCTA").toString().trimmed().isEmpty();
        l.temPagamento = !v(i, "DATPGT").isNull() && v(i, "DATPGT").isValid();
        r << l;
    }
    return r;
}

// Posts every marked row or none. It does not change the rows in qrDin_Contas, which still hold
// the values from before the posting when it returns.
void TdmRecebeTitulos::GravaRecebimentos(const QString& filusu, const QString& codusu, const QDateTime& agora)
{
    TZQuery* q = qrDin_Contas;
    // Settles an edit still in progress first, so that the loop reads the values the user last
    // typed.
    q->CheckBrowseMode();
    const auto v = [q](int linha, const char* c) { return q->ValorLinha(linha, q->IndiceCampo(N(c))); };
    TTransacaoEscopo transacao(Conexao());
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (!LinhaMarcada(i))
            continue;
        TZQuery* u = UpdateContas;
        const auto p = [u](const char* nome, const QVariant& valor) { u->ParamByName(N(nome)).SetValue(valor); };
        p("FLGEST", N("P"));
        p("DATPGT", v(i, "DATPGT"));
        p("DATPRX", v(i, "DATPRX"));
        p("ATU_EM", agora);
        p("VLRPGT", v(i, "VLRPGT"));
        p("FILUSU", filusu);
        p("CODUSU", codusu);
        // No balance typed: none left open.
        p("VLRDIF", v(i, "VLRDIF").isNull() ? QVariant(0) : v(i, "VLRDIF"));
        p("SIGNAT", AtualizaSignat(true, v(i, "SIGNAT")));
        p("SEQCTA", v(i, "SEQCTA"));
        p("TIPCTA", v(i, "TIPCTA"));
        p("FILCTA", v(i, "FILCTA"));
        // The blank that pads the text is removed, and an empty text is sent as null because it
        // could not be cast to a number.
        const QString des = v(i, "VLRDES").toString().trimmed();
        p("VLRDES", des.isEmpty() ? QVariant() : QVariant(des));
        p("OLD_SEQUEN", v(i, "SEQUEN"));
        p("OLD_CODFIL", v(i, "CODFIL"));
        p("OLD_NUMPAR", v(i, "NUMPAR"));
        p("OLD_SUBPAR", v(i, "SUBPAR"));
        // No row is touched when someone else has received the instalment since the search. The
        // exception then leaves before Commit, and the rows already written in this loop are
        // rolled back with it.
        if (u->ExecSQL() != 1)
            throw Exception(QStringLiteral("A parcela %1 do título %2 não está mais em aberto.")
                                .arg(v(i, "NUMPAR").toString().trimmed(), v(i, "NUMNOT").toString().trimmed()));
    }
    transacao.Commit();
}
