/*
 * Finds the open instalments that can be received and holds them while rows are marked and their
 * values edited. A search runs from the criteria through MontaSqlContas, which returns the
 * statement lines and fills a map of parameters, to Pesquisa, which binds that map by name and
 * opens the result. From then on the value methods work on the current row of qrDin_Contas:
 * ValoresLinha lifts its columns into a struct, RecalculaParcelaRecebida recomputes them and
 * GravaValoresLinha puts them back, while the totals go through the rows by index. Pesquisa begins
 * with FechaPesquisa, so marks and pending balances do not outlive the result they belong to.
 */
#include "ZVDBXCTR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TdmContasAReceber* dmContasAReceber = nullptr;

// The module is made on first use with no owner, so no parent object deletes it. The destructor
// clears the global, and a call after that builds a new module instead of returning a dead
// pointer.
TdmContasAReceber* CriaDmContasAReceber()
{
    if (!dmContasAReceber)
        dmContasAReceber = new TdmContasAReceber();
    return dmContasAReceber;
}

// The lambda ignores the owner it is handed and goes through CriaDmContasAReceber, so start-up and
// a caller that came earlier end up with the same instance.
static TRegistraCriacaoInicial s_registro(300, "dmContasAReceber",
                                          [](QObject*) -> QObject* { return CriaDmContasAReceber(); });

// ------------------------------------------------------------------ criteria and statement

namespace {

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// CalcRecAtu of the row at the receipt date.
const char* const CorrigidoRec = "CalcRecAtu(REC.CODFIL,REC.SEQUEN,REC.NUMPAR,REC.SUBPAR,0,to_date(:DATREC,'dd/mm/yyyy') )";
// The first face value of the instalment and the sum already received on it.
const char* const OriginalRec = "(SELECT VLRPAR FROM ZV_REC WHERE SUBPAR = ' 0' AND CODFIL = REC.CODFIL AND SEQUEN = "
                                "REC.SEQUEN AND REC.NUMPAR = NUMPAR )";
// Sums over every SUBPAR of the instalment, not just the row found: with 30 received on ' 0' and '
// 1' still open, the open row shows 30. Without the coalesce an instalment with nothing received
// would give null, and VLRTOTREC and VLRDESPAR, which add to it, would become null too.
const char* const RecebidoRec = "coalesce((SELECT SUM(VLRPGT) FROM ZV_REC WHERE FLGEST = 'P' AND CODFIL = REC.CODFIL AND "
                                "SEQUEN = REC.SEQUEN AND REC.NUMPAR = NUMPAR ),0)";

void ListaSelecao(QStringList& l)
{
    const QString cor = QString::fromLatin1(CorrigidoRec);
    const QString ori = QString::fromLatin1(OriginalRec);
    const QString rec = QString::fromLatin1(RecebidoRec);
    // VLRDESPAR has two branches. With 100 original, 30 received and 75 corrected, 30 - 100 is not
    // above 0, so it is 30 + 75 - 100 = 5; with 110 already received it is 110 - 100 = 10 and the
    // corrected value is left out. The cast zeros and typed nulls give each row working columns of
    // a fixed type that start empty. PORTAD shows only when the bearer has COBATI 'T', although
    // the search condition tests the stored REC.PORTAD.
    l << QStringLiteral("SELECT TIT.NOSNUM,") << cor + QStringLiteral(" as VLRCOR,")
      << QStringLiteral("TO_CHAR(:FILREC) AS FILREC,") << QStringLiteral("CAST (0 AS FLOAT) AS VLRDIF,")
      << QStringLiteral("CAST (0 AS FLOAT) AS VLRDIFCOR,") << ori + QStringLiteral(" AS VLRORI,")
      << rec + QStringLiteral(" AS VLRTOT,") << rec + QStringLiteral(" + ") + cor + QStringLiteral(" AS VLRTOTREC,")
      << QStringLiteral("CASE WHEN ") + rec + QStringLiteral(" - ") + ori + QStringLiteral(" > 0")
      << QStringLiteral("THEN ") + rec + QStringLiteral(" - ") + ori
      << QStringLiteral("ELSE ") + rec + QStringLiteral(" + ") + cor + QStringLiteral(" - ") + ori
      << QStringLiteral("END AS VLRDESPAR,") << QStringLiteral("to_number(null) AS PORSAL,")
      << QStringLiteral("TO_DATE(NULL,'dd/mm/yyyy') AS DATPRX,") << QStringLiteral("TO_CHAR('F') AS PARCIAL,")
      << QStringLiteral("CLI.NOMCLI, CLI.ULTNOM, VEN.CODCLI, VEN.FILCLI, VEN.CODFIL, VEN.CODSER,")
      << QStringLiteral("VEN.NUMECF, VEN.FLGEST AS FILIAL, VEN.NUMNOT, VEN.TITAVU,")
      << QStringLiteral("VEN.DATHOR, VEN.VLRLIQ, REC.SIGNAT, REC.SEQUEN,")
      << QStringLiteral("REC.NUMPAR, REC.SUBPAR, REC.DATVEN, REC.VLRPAR,") << cor + QStringLiteral(" as VLRPGT,")
      << cor + QStringLiteral("-REC.VLRPAR as VLRDES,") << QStringLiteral("to_date(:DATREC,'dd/mm/yyyy') as PAGAME,")
      << QStringLiteral("REC.CODMOE, CASE WHEN COB.COBATI = 'T' THEN REC.PORTAD ELSE TO_NUMBER(null) END AS PORTAD,")
      << QStringLiteral("REC.FILUSU, REC.CODUSU, REC.FLGEST, REC.ATU_EM, COB.DESCOB, COB.TIPCOB,")
      << QStringLiteral("OperacaoCaixa('REC',rec.codfil,rec.sequen,rec.numpar,rec.subpar) as OPEREC,")
      << QStringLiteral("REC.DATFIS, VEN.CNT_RO, REC.FILCTA, REC.SEQCTA, REC.TIPCTA, CTA.TITCTA, CAST(REC.OBSERV AS "
                        "VARCHAR(4000)) AS OBSERV,")
      << QStringLiteral("VEN.FILGUI AS IND_FILCLI, VEN.CODGUI AS IND_CODCLI, IND.NOMCLI AS IND_NOMCLI, IND.ULTNOM AS "
                        "IND_ULTNOM, IND.NUMDOC AS IND_NUMDOC,")
      << QStringLiteral("REC.VLRTAX");
}

void ListaOrigens(QStringList& l)
{
    // Sale and partner are inner joins, so an instalment lacking either is not listed; the other
    // tables only add columns. The test on tit.seqcan belongs in the ON clause: there, a title
    // with SEQCAN filled counts as no title and the instalment stays with a null NOSNUM, whereas
    // in the WHERE clause the instalment itself would drop out.
    l << QStringLiteral("FROM ZV_REC REC INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN")
      << QStringLiteral("INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI")
      << QStringLiteral("LEFT OUTER JOIN TD_COB COB ON COB.CODTAB = REC.PORTAD")
      << QStringLiteral("LEFT OUTER JOIN ZV_TIT TIT ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC AND "
                        "REC.NUMPAR = TIT.PARREC AND REC.SUBPAR = TIT.SUBREC and tit.seqcan is null")
      << QStringLiteral("LEFT OUTER JOIN ZV_CTA CTA ON REC.FILCTA = CTA.CODFIL AND REC.SEQCTA = CTA.SEQUEN AND "
                        "REC.TIPCTA = CTA.TIPCTA")
      << QStringLiteral("LEFT OUTER JOIN ZV_CLI IND ON IND.FILCLI = VEN.FILGUI AND IND.CODCLI = VEN.CODGUI");
}

// The optional conditions, in their order; every value a bound parameter.
void ListaCondicoes(const TCriteriosRecebimento& c, QStringList& l, QVariantMap& p)
{
    // These conditions are in every search, which is why each optional line below can simply start
    // with AND.
    l << QStringLiteral("WHERE REC.SEQCHE IS NULL") << QStringLiteral("AND REC.CARTAO IS NULL")
      << QStringLiteral("AND REC.VLRPAR > 0") << QStringLiteral("AND REC.FLGEST = 'A'")
      << QStringLiteral("AND VEN.FLGEST = 'A'");
    // Adds the SQL line and its value together or not at all. Pesquisa looks up a parameter for
    // each entry of the map, so an entry without its placeholder in the text would break the
    // binding.
    const auto condicao = [&](bool se, const char* linha, const QString& nome, const QVariant& valor) {
        if (!se)
            return;
        l << QString::fromLatin1(linha);
        p.insert(nome, valor);
    };
    condicao(c.portador && Preenchido(c.codPortador), "AND REC.PORTAD = :PORTAD", QStringLiteral("PORTAD"),
             c.codPortador.trimmed().toLongLong());
    // Branch and code form one key: with either blank, both conditions are left out even though
    // the box is checked.
    const bool parceiro = c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar);
    condicao(parceiro, "AND VEN.FILCLI = :FILCLI", QStringLiteral("FILCLI"), c.filPar);
    condicao(parceiro, "AND VEN.CODCLI = :CODCLI", QStringLiteral("CODCLI"), c.codPar);
    condicao(Preenchido(c.codfil), "AND VEN.CODFIL = :CODFIL", QStringLiteral("CODFIL"), c.codfil);
    condicao(Preenchido(c.codser), "AND VEN.CODSER = :CODSER", QStringLiteral("CODSER"), c.codser);
    condicao(Preenchido(c.numecf), "AND VEN.NUMECF = :NUMECF", QStringLiteral("NUMECF"), c.numecf);
    // The column is compared as right-aligned text, so 123 has to be bound as three spaces and
    // 123; unpadded it would not match. The instalment number below follows the same rule at width
    // 2, 5 becoming a space and 5.
    condicao(Preenchido(c.numnot), "AND VEN.NUMNOT = :NUMNOT", QStringLiteral("NUMNOT"),
             PreencheEsquerda(c.numnot, QLatin1Char(' '), 6));
    condicao(Preenchido(c.numpar), "AND REC.NUMPAR = :NUMPAR", QStringLiteral("NUMPAR"),
             PreencheEsquerda(c.numpar, QLatin1Char(' '), 2));
    // The wildcard is only at the end, so this is a search by prefix. It also removes instalments
    // without a title, whose NOSNUM is null.
    condicao(c.nossoNumero && Preenchido(c.nosnum), "AND TIT.NOSNUM LIKE :NOSNUM", QStringLiteral("NOSNUM"),
             c.nosnum + QLatin1Char('%'));
    const bool indicador = c.indicador && Preenchido(c.filInd) && Preenchido(c.codInd);
    condicao(indicador, "AND VEN.FILGUI = :FILGUI", QStringLiteral("FILGUI"), c.filInd);
    condicao(indicador, "AND VEN.CODGUI = :CODGUI", QStringLiteral("CODGUI"), c.codInd);
    // These items arrive as finished SQL and go in as they stand. Each must be a complete
    // condition without a leading AND, and no parameter value is supplied for it here.
    for (const QString& d : c.condicoesData)
        l << QStringLiteral("   AND ") + d;
}

} // namespace

QStringList ItensOrdenacaoRecebimento()
{
    return {QStringLiteral("Data x Documento"), QStringLiteral("Nome Fantasia x Docto."),
            QStringLiteral("Razão Social x Docto."), QStringLiteral("Documento")};
}

// Must test the same things as ListaCondicoes, or a search could pass as restricted while its
// statement holds only the fixed conditions. The dates are the exception: temDataFiltro speaks for
// condicoesData, so the window has to keep the two in step.
bool TemCondicaoRecebimento(const TCriteriosRecebimento& c)
{
    return (c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar)) || c.temDataFiltro
           || (c.portador && Preenchido(c.codPortador)) || (c.nossoNumero && Preenchido(c.nosnum)) || Preenchido(c.codfil)
           || Preenchido(c.codser) || Preenchido(c.numecf) || Preenchido(c.numnot) || Preenchido(c.numpar)
           || (c.indicador && Preenchido(c.filInd) && Preenchido(c.codInd));
}

// Not the opposite of TemCondicaoRecebimento: dates, bearer and our number do not count here, so a
// search by date alone has a condition and is still reported as long. The partner and indicator
// boxes count as soon as they are checked, even with blank codes.
bool PesquisaRecebimentoDemorada(const TCriteriosRecebimento& c)
{
    return !c.parceiro && !Preenchido(c.codfil) && !Preenchido(c.codser) && !Preenchido(c.numecf)
           && !Preenchido(c.numnot) && !Preenchido(c.numpar) && !c.indicador;
}

QStringList MontaSqlContas(const TCriteriosRecebimento& c, QVariantMap& parametros)
{
    QStringList l;
    ListaSelecao(l);
    ListaOrigens(l);
    // The text must match the 'dd/mm/yyyy' mask in the SQL. Qt needs capital MM for the month,
    // since mm means minutes there. The one value serves every place where :DATREC appears.
    parametros.insert(QStringLiteral("DATREC"), c.dataPagamento.toString(QStringLiteral("dd/MM/yyyy")));
    parametros.insert(QStringLiteral("FILREC"), c.filialAtual);
    ListaCondicoes(c, l, parametros);
    l << QStringLiteral(" ORDER BY");
    // Each case ends in a comma because the document key always follows. Value 0 gives REC.DATVEN
    // and then the key; 3, or any value not listed, sorts by the key alone, which also settles
    // ties in the other orders.
    switch (c.ordenacao) {
    case 0:
        l << QStringLiteral("REC.DATVEN,");
        break;
    case 1:
        l << QStringLiteral("CLI.ULTNOM,");
        break;
    case 2:
        l << QStringLiteral("CLI.NOMCLI,");
        break;
    default:
        break;
    }
    l << QStringLiteral("VEN.CODFIL,VEN.NUMNOT,REC.NUMPAR,REC.SUBPAR");
    return l;
}

// ------------------------------------------------------------------ data module

TdmContasAReceber::TdmContasAReceber(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmContasAReceber"));
    CriaContas();
    CriaSubParcela();
    CriaConsultas();
    // Has to follow CriaContas and CriaSubParcela, which create the update objects whose
    // statements it sets.
    MontaComandosBaixa();
}

TdmContasAReceber::~TdmContasAReceber()
{
    // A module made for one window can be destroyed without touching the shared one; only the
    // shared instance clears the global.
    if (dmContasAReceber == this)
        dmContasAReceber = nullptr;
}

// The default connection is looked up at each call and not stored.
TZConnection* TdmContasAReceber::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmContasAReceber::CriaContas()
{
    qrDin_Contas = new TZQuery(m_conexao, this);
    qrDin_Contas->Name = QStringLiteral("qrDin_Contas");
    qrDin_Contas->CachedUpdates = true;
    qrDin_Contas->KeyFields = QStringLiteral("CODFIL;SEQUEN;NUMPAR;SUBPAR");
    // The mark of each row: kept in memory, never written.
    qrDin_Contas->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    UpdateContas = new TZELVARUpdateSQL(this);
    qrDin_Contas->SetUpdateObject(UpdateContas);
}

void TdmContasAReceber::CriaSubParcela()
{
    SubParcela = new TZQuery(m_conexao, this);
    SubParcela->Name = QStringLiteral("SubParcela");
    SubParcela->CachedUpdates = true;
    // The null tests on the key columns match no instalment, so opening brings the columns of
    // ZV_REC without rows, ready for balances to be appended.
    SubParcela->SQL().Assign({QStringLiteral("SELECT *"), QStringLiteral("FROM ZV_REC"), QStringLiteral("WHERE CODFIL IS NULL"),
                              QStringLiteral("AND SEQUEN IS NULL")});
    UpdateSubParcela = new TZELVARUpdateSQL(this);
    SubParcela->SetUpdateObject(UpdateSubParcela);
}

void TdmContasAReceber::CriaConsultas()
{
    const auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        q->SQL().Assign(sql);
        return q;
    };
    qrTipContas = consulta("qrTipContas",
                           {QStringLiteral("SELECT cast(COD_TITCTA(CODFIL, SEQUEN) as varchar(255)) as titcta,"),
                            QStringLiteral("CODFIL, SEQUEN, TIPCTA"), QStringLiteral("FROM ZV_CTA"),
                            QStringLiteral("WHERE TIPCTA = 'N'"), QStringLiteral("AND USOCTA IN ('O','B','P')"),
                            QStringLiteral("ORDER BY TITCTA")});
    // The row read is that of :pcodfil; :pcodemp only decides which of its two columns applies. If
    // both CGCFIL values begin with 12345678, BAIFIL is returned, otherwise BAIOUT. An unknown
    // :pcodemp makes the comparison null and so also ends in BAIOUT.
    qrVerificaBaixa = consulta(
        "qrVerificaBaixa",
        {QStringLiteral("SELECT CASE WHEN SUBSTR(DFIL.CGCFIL,1,8) = (SELECT SUBSTR(CGCFIL,1,8) FROM TD_FIL WHERE CODFIL = :pcodemp)"),
         QStringLiteral("THEN DFIL.BAIFIL"), QStringLiteral("ELSE DFIL.BAIOUT"), QStringLiteral("END AS AUTBAI"),
         QStringLiteral("FROM TD_FIL DFIL"), QStringLiteral("WHERE DFIL.CODFIL = :pcodfil")});
    const QStringList nomes{QStringLiteral("SELECT DISTINCT NOMCLI, ULTNOM"), QStringLiteral("FROM ZV_CLI"),
                            QStringLiteral("WHERE FILCLI = :FILCLI"), QStringLiteral("AND CODCLI = :CODCLI")};
    // Two queries share one statement so that the partner's and the indicator's names can be open
    // at the same time.
    Parceiro = consulta("Parceiro", nomes);
    qrIndicador = consulta("qrIndicador", nomes);
}

QString TdmContasAReceber::FilialFixaUsuario(const QString& filusu, const QString& codusu)
{
    TZQuery q(Conexao());
    q.SQL().Assign({QStringLiteral("SELECT FILATV FROM ZV_USU"), QStringLiteral("WHERE FILUSU = :FILUSU"),
                    QStringLiteral("AND CODUSU = :CODUSU")});
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("FILATV")).AsString().trimmed();
}

// The query is left open whether or not a row was found, so after true the caller reads the names
// straight from it.
static bool AbreNomes(TZQuery* q, const QString& filcli, const QString& codcli)
{
    q->Close();
    q->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    q->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    q->Open();
    return !q->IsEmpty();
}

bool TdmContasAReceber::AbreParceiro(const QString& filcli, const QString& codcli) { return AbreNomes(Parceiro, filcli, codcli); }

bool TdmContasAReceber::AbreIndicador(const QString& filcli, const QString& codcli)
{
    return AbreNomes(qrIndicador, filcli, codcli);
}

int TdmContasAReceber::Pesquisa(const TCriteriosRecebimento& c)
{
    // Comes before the SQL is replaced, so the old result is closed and its pending work dropped
    // first.
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Contas->SQL().Assign(MontaSqlContas(c, parametros));
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrDin_Contas->ParamByName(it.key()).SetValue(it.value());
    qrDin_Contas->Open();
    qrTipContas->Open();
    if (qrDin_Contas->IsEmpty()) {
        qrDin_Contas->Close();
        qrTipContas->Close();
        return 0;
    }
    if (!SubParcela->Active())
        SubParcela->Open();
    FormataContas();
    return qrDin_Contas->RecordCount();
}

// Works on the fields of the open result, so Pesquisa calls it only once there are rows. A column
// missing from the lists is skipped, but VLRCOR is fetched with FieldByName and must be in the
// statement.
void TdmContasAReceber::FormataContas()
{
    const auto formata = [this](const char* campo, int digitos) {
        if (TZField* f = qrDin_Contas->FindField(QString::fromLatin1(campo)))
            ConfiguraCampoNumerico(f, digitos, 2, false, 0);
    };
    for (const char* c : {"VLRCOR", "VLRPGT", "VLRPAR", "VLRDES", "VLRLIQ", "VLRDESPAR", "VLRTOTREC", "VLRORI"})
        formata(c, 10);
    for (const char* c : {"VLRDIF", "VLRDIFCOR", "VLRTOT"})
        formata(c, 15);
    formata("VLRTAX", 12);
    // A corrected value of 0 (no exchange rate) reads "<Sem Câmbio>" (the zero section).
    TZField& cor = qrDin_Contas->FieldByName(QStringLiteral("VLRCOR"));
    // Set after the loops, which also configure VLRCOR, so that this format is the one that stays.
    // It uses the same 10 and 2 as the first loop, keeping non-zero values in line with the other
    // columns.
    cor.DisplayFormat = MontaFormatoNumerico(10, 2, false, 0) + QStringLiteral(";;") + TextoSemCambio();
}

void TdmContasAReceber::FechaPesquisa()
{
    if (qrDin_Contas->Active()) {
        // A row still being edited is cancelled, so half-entered values are dropped. The filter is
        // switched off as well, so that it does not carry over and hide rows of the next search.
        if (qrDin_Contas->State() != TZDataSetState::dsBrowse)
            qrDin_Contas->Cancel();
        qrDin_Contas->SetFiltered(false);
        qrDin_Contas->Close();
    }
    if (SubParcela->Active()) {
        SubParcela->CancelUpdates();
        SubParcela->Close();
    }
    qrTipContas->Close();
}

// ------------------------------------------------------------------ marking and values

int TdmContasAReceber::AutorizacaoBaixaFilial(const QString& filialAtual, const QString& filialLinha)
{
    qrVerificaBaixa->Close();
    // The order matters: the current branch supplies the rule and the row's branch is only
    // compared with it. Swapped, the rule would be read from the other branch. When the current
    // branch has no record the result is 0, which neither warns nor refuses.
    qrVerificaBaixa->ParamByName(QStringLiteral("pcodfil")).SetAsString(filialAtual);
    qrVerificaBaixa->ParamByName(QStringLiteral("pcodemp")).SetAsString(filialLinha);
    qrVerificaBaixa->Open();
    const int r = qrVerificaBaixa->IsEmpty() ? 0 : TextoParaInteiroPadrao(qrVerificaBaixa->FieldByName(QStringLiteral("AUTBAI")).AsString().trimmed(), 0);
    qrVerificaBaixa->Close();
    return r;
}

bool TdmContasAReceber::LinhaMarcada() const
{
    return qrDin_Contas->Active() && !qrDin_Contas->IsEmpty()
           && qrDin_Contas->FieldByName(QStringLiteral("VIRTUAL")).AsString() == QLatin1String("T");
}

// Needs an open result with a current row. It makes no Edit call of its own, unlike
// GravaValoresLinha.
void TdmContasAReceber::DefineMarca(bool marcada)
{
    qrDin_Contas->FieldByName(QStringLiteral("VIRTUAL")).SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
}

TValoresParcelaRecebida TdmContasAReceber::ValoresLinha() const
{
    TZQuery* q = qrDin_Contas;
    const auto v = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)).AsCurrency(); };
    TValoresParcelaRecebida r;
    r.VLRPAR = v("VLRPAR");
    r.VLRCOR = v("VLRCOR");
    r.VLRPGT = v("VLRPGT");
    r.VLRDES = v("VLRDES");
    r.VLRDIF = v("VLRDIF");
    r.VLRDIFCOR = v("VLRDIFCOR");
    r.VLRORI = v("VLRORI");
    r.VLRTOT = v("VLRTOT");
    r.VLRTOTREC = v("VLRTOTREC");
    r.VLRDESPAR = v("VLRDESPAR");
    return r;
}

// Writes back six of the ten values that ValoresLinha reads; VLRPAR, VLRCOR, VLRORI and VLRTOT are
// inputs and stay as they were. The row is left in edit, since nothing here posts it.
void TdmContasAReceber::GravaValoresLinha(const TValoresParcelaRecebida& v)
{
    TZQuery* q = qrDin_Contas;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    const auto grava = [q](const char* c, Currency valor) {
        TZField& f = q->FieldByName(QString::fromLatin1(c));
        // Unchanged fields are not touched, so they cause no needless change. The null test makes
        // sure a column that was null receives a real 0 when the computed value is 0.
        if (f.AsCurrency() != valor || f.IsNull())
            f.SetAsCurrency(valor);
    };
    grava("VLRPGT", v.VLRPGT);
    grava("VLRDES", v.VLRDES);
    grava("VLRDIF", v.VLRDIF);
    grava("VLRDIFCOR", v.VLRDIFCOR);
    grava("VLRTOTREC", v.VLRTOTREC);
    grava("VLRDESPAR", v.VLRDESPAR);
}

void TdmContasAReceber::AplicaRegrasLinha(TCampoRecebimento campo)
{
    // Writing the values back can set off another call, for instance from a field-change handler.
    // The flag makes that nested call return at once, so the rules run once per edit and cannot
    // loop.
    if (m_aplicandoRegras)
        return;
    m_aplicandoRegras = true;
    try {
        TValoresParcelaRecebida v = ValoresLinha();
        RecalculaParcelaRecebida(v, campo);
        GravaValoresLinha(v);
    } catch (...) {
        // Without this reset a single refusal would leave the flag set and every later edit would
        // skip the rules. A refusal raised by the recalculation comes before the write, so the
        // other columns keep their earlier values.
        m_aplicandoRegras = false;
        throw;
    }
    m_aplicandoRegras = false;
}

// Reads by row number without stepping through the dataset, so the current row stays where the
// user left it. Rows of 10.00 marked, 5.00 unmarked and 2.50 marked give 12.50. A closed result or
// an unknown column gives 0.
Currency TdmContasAReceber::SomaMarcadas(const QString& campo) const
{
    TZQuery* q = qrDin_Contas;
    if (!q->Active())
        return Currency();
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    const int coluna = q->IndiceCampo(campo);
    if (marca < 0 || coluna < 0)
        return Currency();
    Currency soma;
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        if (q->ValorLinha(i, marca).toString() == QLatin1String("T"))
            soma += CurrencyDeVariant(q->ValorLinha(i, coluna));
    return soma;
}

// Counts as marked exactly what SomaMarcadas adds up, a VIRTUAL of 'T', so the count and the sums
// describe the same rows.
int TdmContasAReceber::QuantidadeMarcadas() const
{
    TZQuery* q = qrDin_Contas;
    if (!q->Active())
        return 0;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    int n = 0;
    for (int i = 0, t = q->RecordCount(); i < t; ++i)
        n += q->ValorLinha(i, marca).toString() == QLatin1String("T") ? 1 : 0;
    return n;
}
