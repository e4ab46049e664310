/*
 * Lists bank collection titles, lets them be edited in memory and saves them together with their
 * instructions. Pesquisa opens the list, its footer totals and the instructions from one filter,
 * and AbreDetalhesTitulo then follows the current title with its customer, returns and
 * instructions. Edits to titles and instructions stay cached until GravaTitulos checks them, calls
 * ProcessaTitulos and applies both sets in one transaction. FLGEST is kept read-only, and the
 * methods that change it unlock it for the duration of their work. The queries share one cursor
 * per dataset, so the details must be reopened after the list moves.
 */
#include "ZVDMANTIT.h"

#include "ZVUCobreBemFiltro.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QDateTime>

TdmManTitulo* dmManTitulo = nullptr;

// Creates the shared module on first use; later calls return the same object until its destructor
// clears the pointer.
TdmManTitulo* CriaDmManTitulo()
{
    if (!dmManTitulo)
        dmManTitulo = new TdmManTitulo();
    return dmManTitulo;
}

static TRegistraCriacaoInicial s_registro(300, "dmManTitulo", [](QObject*) -> QObject* { return CriaDmManTitulo(); });

namespace {

// Reads UTF-8, unlike the fromLatin1 calls used for column names, because the messages and SQL
// labels passed here contain accents.
QString N(const char* s) { return QString::fromUtf8(s); }

// The columns that a save writes back to ZV_TIT. Each name serves both as column and as parameter,
// so an editable column missing from this list would lose its change on saving.
const QStringList ColunasTitulo = {"CODFIL", "SEQUEN", "CODBCO", "NUMAGE", "CTACRR", "CODCCB", "CODECB", "NOSNUM",
                                   "CODMOR", "DATMOR", "JURMOR", "CODDES", "DATDES", "JURDES", "CODPRT", "PRZPRT",
                                   "CODBAI", "PRZBAI", "FLGEST", "ACEITE", "VLRIOF", "AGECOB", "DIGCOB"};
// Locked after the list opens. Some of these are also in ColunasTitulo, NOSNUM and VLRIOF for
// instance, and FLGEST is unlocked by the methods that change the state.
const QStringList SomenteLeitura = {"CODFIL", "SEQUEN", "NBANCO", "NUMAGE", "CTACRR", "NUMECF", "CODSER", "NUMNOT",
                                    "NUMPAR", "SUBPAR", "DATEMI", "PAGAME", "DATVEN", "VLRTIT", "NOSNUM", "FLGEST",
                                    "NOMCLI", "ULTNOM", "VLRIOF", "VLRORI", "DESERR", "OPEREC"};

} // namespace

// ------------------------------------------------------------------ rules

QVector<int> InstrucoesRedundantes(const QVector<TInstrucaoTitulo>& lista)
{
    int pend1 = 0, pend2 = 0, pendAlt = 0, pend6 = 0, pend31 = 0, env1 = 0;
    for (const TInstrucaoTitulo& i : lista) {
        if (i.pendente) {
            // A comparison adds 1 or 0, so these lines count the pending instructions by code.
            pend1 += i.rembco == 1;
            pend2 += i.rembco == 2;
            pend6 += i.rembco == 6;
            pend31 += i.rembco == 31;
        } else
            env1 += i.rembco == 1;
    }
    pendAlt = pend6 + pend31;
    QVector<int> r;
    const auto marcaPendentesExceto = [&](int exceto) {
        for (int k = 0; k < lista.size(); ++k)
            if (lista[k].pendente && lista[k].rembco != exceto)
                r << k;
    };
    // With two or more pending among codes 1 and 2, every pending instruction is dropped. Pending
    // 1, 2 and 6 give a sum of 2, so all three positions are returned. The value -1 stands for no
    // exception.
    if (pend1 + pend2 > 1) {
        marcaPendentesExceto(-1);
        return r;
    }
    // A single pending 1 absorbs the changes waiting beside it: pending 1, 6 and 31 return the
    // positions of 6 and 31. Any other pending code is returned as well.
    if (pend1 == 1 && pendAlt > 0) {
        marcaPendentesExceto(1);
        return r;
    }
    // The same for a single pending 2, which outlives the changes waiting with it.
    if (pend2 == 1 && pendAlt > 0) {
        marcaPendentesExceto(2);
        return r;
    }
    // Reached with no pending 1 left to consider alongside a pending 2, since the first rule has
    // already handled that pair. Exactly one sent instruction with code 1 is required.
    if (env1 == 1) {
        if (pend2 == 1) {
            // Codes 6 and 31 cannot be pending here, because the rule above has returned by then;
            // this drops pending instructions with other codes.
            marcaPendentesExceto(2);
        } else if (pend2 == 0 && pendAlt > 1) {
            // Keeps the last one of each code. With 6 pending at positions 0, 2 and 5, the counter
            // goes 3, 2, 1, so 0 and 2 are returned and 5 stays. One 6 and one 31 also enter this
            // branch, but neither is returned.
            int resta6 = pend6, resta31 = pend31;
            for (int k = 0; k < lista.size(); ++k) {
                if (!lista[k].pendente)
                    continue;
                if (lista[k].rembco == 6 && resta6 > 1) {
                    r << k;
                    --resta6;
                } else if (lista[k].rembco == 31 && resta31 > 1) {
                    r << k;
                    --resta31;
                }
            }
        }
    }
    return r;
}

// Runs before every Post of the title list, so the rules hold whichever method or control made the
// edit. It writes to the row being posted and therefore must not post itself.
void AplicaConsistenciaTitulo(TZQuery& q)
{
    // Turns a null or blank type into 0 in the row itself and returns it, so the tests below and
    // the saved row see the same value.
    const auto tipo = [&](const char* campo) {
        TZField& f = q.FieldByName(QString::fromLatin1(campo));
        if (f.IsNull() || f.AsString().trimmed().isEmpty())
            f.SetValue(0);
        return f.AsInteger();
    };
    const auto limpa = [&](const char* campo) {
        TZField& f = q.FieldByName(QString::fromLatin1(campo));
        if (!f.IsNull())
            f.Clear();
    };
    // All four types are read first, which fills in their zeros even when no dependent field is
    // cleared. A row with CODPRT null gets CODPRT 0 and loses its PRZPRT; one with CODPRT 1 keeps
    // it.
    const int prt = tipo("CODPRT"), bai = tipo("CODBAI"), des = tipo("CODDES"), mor = tipo("CODMOR");
    if (prt == 0 || prt == 3)
        limpa("PRZPRT");
    if (bai == 0 || bai == 2)
        limpa("PRZBAI");
    if (des == 0 || des == 7)
        limpa("JURDES");
    if (mor == 0 || mor == 3)
        limpa("JURMOR");
}

// Joins the texts of the flags that are set; no flag gives an empty string. The flags cover the
// whole list, so the text does not tell which title caused them.
QString TValidacaoTitulos::Mensagem() const
{
    QString m;
    if (semEndereco)
        m += N("Título sem endereço de cobrança informado na venda.\n\r  - Informe na tela de consulta de notas.");
    if (semDocumento)
        m += N("\n\rCliente sem documento cadastrado.\n\r  - Informe no cadastro de parceiro.");
    if (vencido)
        m += N("\n\rData de Vencimento menor que Data de Emissão.\n\r  - Informe na tela de consulta de notas.");
    return m;
}

// ------------------------------------------------------------------ the module

TdmManTitulo::TdmManTitulo(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmManTitulo"));
    // The queries are children of the module and go with it. The connection is passed on as
    // received, even when null.
    const auto consulta = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = QString::fromLatin1(nome);
        return q;
    };
    qrDin_Titulos = consulta("qrDin_Titulos");
    // A Post changes only the cache; the database is written when GravaTitulos applies the
    // updates.
    qrDin_Titulos->CachedUpdates = true;
    UpdateTitulos = new TZELVARUpdateSQL(this);
    QStringList sets;
    // Builds pairs such as "CODCCB = :CODCCB". The WHERE lines below use the OLD_ values, so the
    // row is found by what was read and not by what was edited. COALESCE on both sides lets a null
    // state match a null state.
    for (const QString& c : ColunasTitulo)
        sets << c + QStringLiteral(" = :") + c;
    // Only over the state the list read: a title the bank's return settled (or another user
    // changed) since the search fails the save instead of being reopened by it.
    UpdateTitulos->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_TIT SET ") + sets.join(QStringLiteral(", ")),
                                     QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"),
                                     QStringLiteral("   AND COALESCE(FLGEST, ' ') = COALESCE(CAST(:OLD_FLGEST AS VARCHAR), ' ')")});
    qrDin_Titulos->SetUpdateObject(UpdateTitulos);
    qrDin_Titulos->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    // Rows are never inserted.
    qrDin_Titulos->BeforeInsert = [](TZQuery&) { throw EAbort(QString()); };
    // Applies the type rules on every Post, including those made by MarcaTodos and Protesta.
    qrDin_Titulos->BeforePost = [](TZQuery& q) { AplicaConsistenciaTitulo(q); };

    Instrucoes = consulta("Instrucoes");
    Instrucoes->CachedUpdates = true;
    UpdateInstrucoes = new TZELVARUpdateSQL(this);
    // Writes the sending date and nothing else, and only while it is still null in the database,
    // so a date stored there in the meantime is not overwritten.
    UpdateInstrucoes->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_IXT SET DATENV = :DATENV"),
                                        QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"),
                                        QStringLiteral("   AND DATENV IS NULL")});
    Instrucoes->SetUpdateObject(UpdateInstrucoes);
    // Here SEQUEN is the number of the instruction itself; the title it belongs to is in SEQTIT.
    Instrucoes->KeyFields = QStringLiteral("CODFIL;SEQUEN");

    Retornos = consulta("Retornos");
    Clientes = consulta("Clientes");
    qrRodape = consulta("qrRodape");
    qrGeral = consulta("qrGeral");
}

TdmManTitulo::~TdmManTitulo()
{
    // A module created apart from the shared one leaves the global pointer alone when it goes.
    if (dmManTitulo == this)
        dmManTitulo = nullptr;
}

// Falls back to the default connection, so the transaction in GravaTitulos has one even when the
// constructor received none.
TZConnection* TdmManTitulo::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Puts the key sub-select in place of the single '#' in the text. The caller must bind the
// parameters that came with chaves, as this method returns text only. Lookups are outer joins, so
// an instruction with an unknown code is still listed, as 'Não Definido'.
QString TdmManTitulo::SqlInstrucoes(const QStringList& chaves) const
{
    return QStringList{
        QStringLiteral("SELECT IXT.CODFIL, IXT.SEQUEN, IXT.SEQTIT, IXT.DATSOL, IXT.DATENV, IXT.CODREM, IXT.REMBCO,"),
        QStringLiteral("       IXT.CODCCB, IXT.CODECB, IXT.CODMOE, IXT.INSTR1, IXT.INSTR2,"),
        N("       COALESCE(REM.DESREM, 'Não Definido') AS DESREM, COALESCE(CCB.DESCCB, 'Não Definido') AS DESCCB,"),
        N("       COALESCE(ECB.DESECB, 'Não Definido') AS DESECB, COALESCE(MOE.DESMOE, 'Não Definido') AS DESMOE,"),
        N("       COALESCE(IN1.DESINS, 'Não Definido') AS DESIN1, COALESCE(IN2.DESINS, 'Não Definido') AS DESIN2"),
        QStringLiteral("  FROM ZV_IXT IXT"),
        QStringLiteral("  JOIN ZV_TIT TIT ON TIT.CODFIL = IXT.CODFIL AND TIT.SEQUEN = IXT.SEQTIT"),
        QStringLiteral("  LEFT JOIN TD_REM REM ON REM.CODTAB = IXT.CODREM"),
        QStringLiteral("  LEFT JOIN TD_CCB CCB ON CCB.CODTAB = IXT.CODCCB"),
        QStringLiteral("  LEFT JOIN TD_ECB ECB ON ECB.CODTAB = IXT.CODECB"),
        QStringLiteral("  LEFT JOIN TD_MOE MOE ON MOE.CODTAB = IXT.CODMOE"),
        QStringLiteral("  LEFT JOIN TD_INS IN1 ON TRIM(IXT.INSTR1) ~ '^[0-9]+$' AND IN1.CODTAB = TRIM(IXT.INSTR1)::NUMERIC"),
        QStringLiteral("  LEFT JOIN TD_INS IN2 ON TRIM(IXT.INSTR2) ~ '^[0-9]+$' AND IN2.CODTAB = TRIM(IXT.INSTR2)::NUMERIC"),
        QStringLiteral(" WHERE (TIT.CODFIL, TIT.SEQUEN) IN ( # )"),
        QStringLiteral(" ORDER BY IXT.CODFIL, IXT.SEQUEN, IXT.REMBCO")}
        .join(QLatin1Char('\n'))
        .replace(QLatin1Char('#'), chaves.join(QLatin1Char('\n')));
}

// Opens everything from the same filter and returns the number of titles. The order matters at the
// end: the instructions must be open before the details are shown, because AbreDetalhesTitulo
// filters them by the current title.
int TdmManTitulo::Pesquisa(const TCobreBemFiltro& f)
{
    // Also cancels cached changes, so edits that were not saved are lost when a new search starts.
    Fecha();
    QVariantMap par;
    qrDin_Titulos->SQL().Assign(SqlListaTitulos(f, par));
    for (auto it = par.cbegin(); it != par.cend(); ++it)
        qrDin_Titulos->ParamByName(it.key()).SetValue(it.value());
    qrDin_Titulos->Open();
    // A name absent from the result is skipped, so the lock list may hold columns that the
    // statement does not return.
    for (const QString& c : SomenteLeitura)
        if (qrDin_Titulos->IndiceCampo(c) >= 0)
            qrDin_Titulos->FieldByName(c).ReadOnly = true;
    for (const char* c : {"VLRTIT", "VLRORI", "VLRIOF"})
        qrDin_Titulos->FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("#,##0.00");
    // Footers from the database, over the list as a sub-select.
    QVariantMap parRodape;
    // The totals cover all rows that the filter selects and are read once; they are not recomputed
    // after an edit.
    QStringList rodape = {QStringLiteral("SELECT TO_CHAR(SUM(TIT.VLRTIT),'999999999990.00') AS PARCELA,"),
                          QStringLiteral("       TO_CHAR(SUM(TIT.VLRORI),'999999999990.00') AS ORIGINAL,"),
                          QStringLiteral("       TO_CHAR(SUM(TIT.VLRIOF),'999999999990.00') AS IMPOSTO"),
                          QStringLiteral("  FROM (")};
    // The statement is built again with its own map, because this query needs the same parameters
    // bound separately.
    rodape << SqlListaTitulos(f, parRodape) << QStringLiteral(") TIT");
    qrRodape->SQL().Assign(rodape);
    for (auto it = parRodape.cbegin(); it != parRodape.cend(); ++it)
        qrRodape->ParamByName(it.key()).SetValue(it.value());
    qrRodape->Open();
    // The instructions of the listed titles.
    QVariantMap parChaves;
    // Selects by the filter and not by the rows already read, so one query brings the instructions
    // of all listed titles and moving between titles needs no new one.
    const QStringList chaves = SqlChavesTitulos(f, parChaves);
    Instrucoes->SQL().Assign({SqlInstrucoes(chaves)});
    for (auto it = parChaves.cbegin(); it != parChaves.cend(); ++it)
        Instrucoes->ParamByName(it.key()).SetValue(it.value());
    Instrucoes->Open();
    qrDin_Titulos->First();
    AbreDetalhesTitulo();
    return qrDin_Titulos->RecordCount();
}

// Cancels cached edits before closing. Details are closed before the list, and filtering is
// switched off so that the next Open is not limited by the title last shown.
void TdmManTitulo::Fecha()
{
    for (TZQuery* q : {Clientes, Retornos, Instrucoes, qrRodape, qrDin_Titulos}) {
        if (q->CachedUpdates && q->Active())
            q->CancelUpdates();
        q->SetFiltered(false);
        q->Close();
    }
}

QString TdmManTitulo::RodapeOriginal() const
{
    // TO_CHAR pads the number with blanks on the left, hence the trim. Without an open footer
    // query the text is empty.
    return qrRodape->Active() ? qrRodape->FieldByName(QStringLiteral("ORIGINAL")).AsString().trimmed() : QString();
}

QString TdmManTitulo::RodapeImposto() const
{
    return qrRodape->Active() ? qrRodape->FieldByName(QStringLiteral("IMPOSTO")).AsString().trimmed() : QString();
}

// Reads the rows by index and so leaves the cursor, and with it the details on screen, where they
// are. A closed list returns the initial total.
Currency TdmManTitulo::SomaValorTitulos() const
{
    Currency total;
    if (!qrDin_Titulos->Active())
        return total;
    const int c = qrDin_Titulos->IndiceCampo(QStringLiteral("VLRTIT"));
    for (int i = 0; i < qrDin_Titulos->RecordCount(); ++i)
        total = total + Currency::DoTexto(qrDin_Titulos->ValorLinha(i, c).toString());
    return total;
}

void TdmManTitulo::AbreDetalhesTitulo()
{
    // Closed before the test, so that an empty list does not leave the previous title's customer
    // and returns on display.
    Clientes->Close();
    Retornos->Close();
    if (!qrDin_Titulos->Active() || qrDin_Titulos->IsEmpty())
        return;
    const auto v = [this](const char* c) { return qrDin_Titulos->FieldByName(QString::fromLatin1(c)).Value(); };
    AbreCliente(v("FILCOB"), v("ENDCOB"), v("FILCLI"), v("CODCLI"));
    AbreRetornos(v("CODFIL"), v("SEQUEN"), v("NOSNUM"), v("CODBCO"), v("NUMAGE"), v("CTACRR"));
    // Copied into the filter by value: the condition keeps the number of this title even after the
    // list moves on, until this method is called again.
    const QString seq = v("SEQUEN").toString();
    Instrucoes->OnFilterRecord = [seq](TZQuery& q) { return q.FieldByName(QStringLiteral("SEQTIT")).AsString() == seq; };
    // The filter function was replaced, so the rows have to be tested again. While the
    // instructions are closed there is nothing to filter.
    if (Instrucoes->Active()) {
        Instrucoes->SetFiltered(true);
        Instrucoes->Refiltra();
    }
}

// Reads the billing address of the title, which must also belong to the given customer. A title
// without FILCOB or ENDCOB binds null, which equals nothing, and the result is empty. The city
// name from ZV_MUN takes precedence over the one typed in the address, and '12345' with '678' is
// shown as "12345-678".
void TdmManTitulo::AbreCliente(const QVariant& filcob, const QVariant& endcob, const QVariant& filcli,
                               const QVariant& codcli)
{
    Clientes->SQL().Assign({QStringLiteral("SELECT CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CLI.ULTNOM, EN.ENDERE, EN.NUMERO,"),
                            QStringLiteral("       EN.BAIRRO, COALESCE(MUN.NOMCID, EN.NOMCID) AS NOMCID, EN.SIGEST,"),
                            QStringLiteral("       EN.CODCEP || '-' || COALESCE(EN.CODLOG, '') AS CEP"),
                            QStringLiteral("  FROM ZV_END EN JOIN ZV_CLI CLI ON CLI.FILCLI = EN.FILCLI AND CLI.CODCLI = EN.CODCLI"),
                            QStringLiteral("  LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = EN.CODCID"),
                            QStringLiteral(" WHERE EN.CODFIL = :FILCOB AND EN.NUMEND = :ENDCOB"),
                            QStringLiteral("   AND EN.FILCLI = :FILCLI AND EN.CODCLI = :CODCLI")});
    Clientes->ParamByName(QStringLiteral("FILCOB")).SetValue(filcob);
    Clientes->ParamByName(QStringLiteral("ENDCOB")).SetValue(endcob);
    Clientes->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    Clientes->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    Clientes->Open();
}

// The returns of a title: the records the database matched to it when they were stored
// (TITFIL/TITSEQ, so the page shows what settled the title); a record it matched to no title
// by its identification or, without one, by the nosso número and the bank, agency and account
// (digits, without leading zeros) where the record has them.
void TdmManTitulo::AbreRetornos(const QVariant& codfil, const QVariant& sequen, const QVariant& nosnum,
                                const QVariant& codbco, const QVariant& numage, const QVariant& ctacrr)
{
    // Shared by both halves of the union, which must return the same columns in the same order.
    // LPAD brings the numbers to the width of the table keys: bank 33 becomes '033' and movement 6
    // becomes '06'. The description falls back from TD_RET to ZV_RET and then to the record's own
    // text.
    const QStringList colunas = {
        N("SELECT RTB.SEQARQ, RTB.SEQREG, COALESCE(RET.DESRET, ZRT.DESRET, RTB.DESRET) AS DESRET, RTB.MOTOCO, RTB.DATOCO,"),
        N("       RTB.VLRABT, RTB.ACRESC, RTB.VLRIOF, RTB.VLRDES, RTB.VLRO_C, RTB.VLRO_D, RTB.VLRTAR, RTB.VLRTIT,"),
        N("       RTB.VLRPAG, RTB.VLRCRE, RTB.DATCRE, RTB.CODO_S, RTB.COMO_S, RTB.DATO_S, RTB.VLRO_S, RTB.FLGEST,"),
        N("       RTB.CODERR, REJ.DESREJ,"),
        N("       CASE RTB.FLGEST WHEN 'P' THEN 'Processado' WHEN 'N' THEN 'Não Processado'"),
        N("                       WHEN 'E' THEN 'Processado com Erro' END AS SITUACAO"),
        N("  FROM ZV_RTB RTB"),
        N("  LEFT JOIN ZV_RET ZRT ON ZRT.CODBCO = LPAD(TO_CHAR(RTB.CBANCO), 3, '0')"),
        N("                      AND ZRT.RETBCO = LPAD(TO_CHAR(RTB.CODMOV), 2, '0')"),
        N("  LEFT JOIN TD_RET RET ON RET.CODTAB = ZRT.CODRET"),
        N("  LEFT JOIN TD_REJ REJ ON REJ.CODBCO = LPAD(TO_CHAR(RTB.CBANCO), 3, '0')"),
        N("                      AND TRIM(RTB.MOTOCO) ~ '^[0-9]+$' AND REJ.CODREJ = TRIM(RTB.MOTOCO)")};
    QStringList sql = colunas;
    // The first half needs TITFIL equal to the title's branch and the second needs it null, so no
    // record can come from both and UNION ALL adds no duplicates.
    sql << N(" WHERE RTB.TITFIL = :CODFIL AND RTB.TITSEQ = :SEQUEN") << N("UNION ALL") << colunas;
    // An identification such as "001/ 4567" has '/' in fourth place and matches branch 001 and
    // title 4567; the number is then not consulted. ORDER BY applies to the whole union and
    // therefore names columns by position: SEQARQ, then DATOCO.
    sql << N(" WHERE RTB.TITFIL IS NULL")
        << N("   AND ((SUBSTR(TRIM(RTB.IDEEMP), 4, 1) = '/'")
        << N("         AND SUBSTR(TRIM(RTB.IDEEMP), 1, 3) = :CODFIL")
        << N("         AND TRIM(SUBSTR(TRIM(RTB.IDEEMP), 5)) = TRIM(:SEQUEN))")
        << N("     OR (COALESCE(SUBSTR(TRIM(RTB.IDEEMP), 4, 1), ' ') <> '/'")
        << N("         AND RetornoDigitos(RTB.NOSNUM) = RetornoDigitos(:NOSNUM)")
        << N("         AND (RTB.CBANCO IS NULL OR RetornoDigitos(RTB.CBANCO::TEXT) = RetornoDigitos(:CODBCO))")
        << N("         AND (RTB.CODAGE IS NULL OR RetornoDigitos(RTB.CODAGE::TEXT) = RetornoDigitos(:NUMAGE))")
        << N("         AND (RetornoDigitos(RTB.COD_CC) IS NULL OR RetornoDigitos(RTB.COD_CC) = RetornoDigitos(:CTACRR))))")
        << N(" ORDER BY 1, 5");
    Retornos->SQL().Assign(sql);
    // CODFIL and SEQUEN appear in both halves but are bound once, by name.
    Retornos->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    Retornos->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    Retornos->ParamByName(QStringLiteral("NOSNUM")).SetValue(nosnum);
    Retornos->ParamByName(QStringLiteral("CODBCO")).SetValue(codbco);
    Retornos->ParamByName(QStringLiteral("NUMAGE")).SetValue(numage);
    Retornos->ParamByName(QStringLiteral("CTACRR")).SetValue(ctacrr);
    Retornos->Open();
    for (const char* c : {"VLRTIT", "VLRTAR", "ACRESC", "VLRDES", "VLRABT", "VLRIOF", "VLRPAG", "VLRCRE", "VLRO_D",
                          "VLRO_C", "VLRO_S"})
        Retornos->FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral("#,##0.00");
}

void TdmManTitulo::BloqueiaEdicao(bool bloqueia) { m_bloqueado = bloqueia; }

// ------------------------------------------------------------------ validation

QVector<TInstrucaoTitulo> TdmManTitulo::InstrucoesDoBanco(const QString& codfil, const QString& seqtit)
{
    // Reads the table and not the cached Instrucoes, so dates stamped in memory but not yet saved
    // still count as pending here. It uses qrGeral, shared with ConfereAlteracoes, and closes it
    // before returning.
    QVector<TInstrucaoTitulo> r;
    qrGeral->Close();
    qrGeral->SQL().Assign({QStringLiteral("SELECT SEQUEN, REMBCO, CASE WHEN DATENV IS NULL THEN 'T' ELSE 'F' END AS PENDENTE"),
                           QStringLiteral("  FROM ZV_IXT WHERE CODFIL = :CODFIL AND SEQTIT = :SEQTIT"),
                           QStringLiteral(" ORDER BY CODFIL, SEQUEN, REMBCO")});
    qrGeral->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    qrGeral->ParamByName(QStringLiteral("SEQTIT")).SetValue(seqtit);
    qrGeral->Open();
    for (qrGeral->First(); !qrGeral->Eof(); qrGeral->Next()) {
        TInstrucaoTitulo i;
        i.sequen = qrGeral->FieldByName(QStringLiteral("SEQUEN")).AsString();
        // A blank or non-numeric code becomes 0, which matches none of the codes that
        // InstrucoesRedundantes counts.
        i.rembco = qrGeral->FieldByName(QStringLiteral("REMBCO")).AsString().trimmed().toInt();
        i.pendente = qrGeral->FieldByName(QStringLiteral("PENDENTE")).AsString() == QLatin1String("T");
        r << i;
    }
    qrGeral->Close();
    return r;
}

// Stamps the redundant instructions of the current title with a sending date, which takes them out
// of the pending ones. The stamps remain in the cache until GravaTitulos, so cancelling the
// changes also undoes them.
void TdmManTitulo::ConsolidaInstrucoes()
{
    const QString codfil = qrDin_Titulos->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString seqtit = qrDin_Titulos->FieldByName(QStringLiteral("SEQUEN")).AsString();
    const QVector<TInstrucaoTitulo> lista = InstrucoesDoBanco(codfil, seqtit);
    const QVector<int> marcar = InstrucoesRedundantes(lista);
    if (marcar.isEmpty())
        return;
    // Read once, and only when there is something to mark, so all instructions dropped together
    // carry the same time.
    const QDateTime agora = ObtemDataHoraServidor();
    for (int k : marcar) {
        // The positions refer to lista, so the row is found by its key. One that Instrucoes does
        // not currently hold is passed over.
        if (!Instrucoes->Locate(QStringList{QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")},
                                QVariantList{codfil, lista[k].sequen}))
            continue;
        Instrucoes->Edit();
        Instrucoes->FieldByName(QStringLiteral("DATENV")).SetAsDateTime(agora);
        Instrucoes->Post();
    }
}

// Walks the whole list, activates titles in state 'I', notes problems and consolidates the
// instructions. Problems do not stop the walk. The cursor is left at the end of the list, whereas
// MarcaTodos restores it.
TValidacaoTitulos TdmManTitulo::Valida(const std::function<void()>& aoProblema)
{
    TValidacaoTitulos r;
    TZField& estado = qrDin_Titulos->FieldByName(QStringLiteral("FLGEST"));
    estado.ReadOnly = false;
    try {
        const QDateTime agora = ObtemDataHoraServidor();
        for (qrDin_Titulos->First(); !qrDin_Titulos->Eof(); qrDin_Titulos->Next()) {
            // The instructions must follow the title before ConsolidaInstrucoes looks for rows in
            // them.
            AbreDetalhesTitulo();
            if (estado.AsString() == QLatin1String("I")) {
                qrDin_Titulos->Edit();
                estado.SetValue(QStringLiteral("A"));
                qrDin_Titulos->Post();
            }
            // The row is put in edit mode before aoProblema runs, so the callback can work on a
            // row open for editing. It is called once per problem: a title lacking both address
            // and document calls it twice.
            const auto problema = [&](bool& nota) {
                qrDin_Titulos->Edit();
                nota = true;
                if (aoProblema)
                    aoProblema();
            };
            if (qrDin_Titulos->FieldByName(QStringLiteral("FILCOB")).AsString().isEmpty())
                problema(r.semEndereco);
            // A missing document counts only when ESTRAN is 'F'.
            if (qrDin_Titulos->FieldByName(QStringLiteral("DOCCLI")).AsString().isEmpty()
                && qrDin_Titulos->FieldByName(QStringLiteral("ESTRAN")).AsString() == QLatin1String("F"))
                problema(r.semDocumento);
            const QDateTime vencimento = qrDin_Titulos->FieldByName(QStringLiteral("DATVEN")).AsDateTime();
            if (vencimento.isValid() && agora > vencimento)
                problema(r.vencido);
            // Ends an edit that a problem left open before the instructions are handled and the
            // cursor moves on.
            qrDin_Titulos->CheckBrowseMode();
            ConsolidaInstrucoes();
        }
    } catch (...) {
        // Locks the state again before passing the error on; otherwise a failed validation would
        // leave FLGEST editable.
        estado.ReadOnly = true;
        throw;
    }
    estado.ReadOnly = true;
    return r;
}

// Mode 0 swaps 'A' and 'I', mode 1 turns 'I' into 'A', and mode 2 turns 'A' into 'I'. A list A, I,
// T becomes I, A, T in mode 0, A, A, T in mode 1 and I, I, T in mode 2; other states are kept in
// every mode.
void TdmManTitulo::MarcaTodos(int modo)
{
    if (!qrDin_Titulos->Active())
        return;
    TZField& estado = qrDin_Titulos->FieldByName(QStringLiteral("FLGEST"));
    estado.ReadOnly = false;
    const int atual = qrDin_Titulos->RecNo();
    for (qrDin_Titulos->First(); !qrDin_Titulos->Eof(); qrDin_Titulos->Next()) {
        const QString e = estado.AsString();
        QString novo = e;
        if (modo == 0)
            novo = e == QLatin1String("A") ? QStringLiteral("I") : e == QLatin1String("I") ? QStringLiteral("A") : e;
        else if (modo == 1 && e == QLatin1String("I"))
            novo = QStringLiteral("A");
        else if (modo == 2 && e == QLatin1String("A"))
            novo = QStringLiteral("I");
        // Rows are posted even when the state stays the same, so the type rules in BeforePost run
        // over the entire list.
        qrDin_Titulos->Edit();
        if (novo != e)
            estado.SetValue(novo);
        qrDin_Titulos->Post();
    }
    estado.ReadOnly = true;
    // Returns to the row that was current before the loop.
    qrDin_Titulos->SetRecNo(atual);
}

// Switches the current title between 'A' and 'T'. Any other state returns false and leaves the row
// untouched.
bool TdmManTitulo::Protesta(bool protestar)
{
    TZField& estado = qrDin_Titulos->FieldByName(QStringLiteral("FLGEST"));
    const QString e = estado.AsString();
    if (e != QLatin1String("A") && e != QLatin1String("T"))
        return false;
    estado.ReadOnly = false;
    qrDin_Titulos->Edit();
    estado.SetValue(protestar ? QStringLiteral("T") : QStringLiteral("A"));
    // The automatic protest type and its term are emptied when the state becomes 'T'. Going back
    // to 'A' does not restore them; they must be entered again.
    if (protestar) {
        qrDin_Titulos->FieldByName(QStringLiteral("CODPRT")).SetValue(0);
        qrDin_Titulos->FieldByName(QStringLiteral("PRZPRT")).Clear();
    }
    qrDin_Titulos->Post();
    estado.ReadOnly = true;
    return true;
}

// ACEITE is not among the locked columns, so no unlocking is needed. The change waits in the cache
// like other edits.
void TdmManTitulo::DefineAceite(bool aceite)
{
    qrDin_Titulos->Edit();
    qrDin_Titulos->FieldByName(QStringLiteral("ACEITE")).SetValue(aceite ? QStringLiteral("T") : QStringLiteral("F"));
    qrDin_Titulos->Post();
}

// ------------------------------------------------------------------ save

bool TdmManTitulo::AlteracoesPendentes() const
{
    // Each dataset is asked about its updates only while open, so a module without a search
    // reports nothing pending.
    return (qrDin_Titulos->Active() && qrDin_Titulos->UpdatesPending())
        || (Instrucoes->Active() && Instrucoes->UpdatesPending());
}

// Returns the message of the first record with a problem, or an empty text when the save may go
// on. It only reads, and runs before the transaction starts.
QString TdmManTitulo::ConfereAlteracoes()
{
    QString mensagem;
    // Tells whether the table has a bank-side code for the given bank and code. MIN over no rows,
    // or over rows where the column is null, gives null and so '-1', which counts as missing. A
    // blank bank or code leaves out its condition: with a blank code, any filled row of that bank
    // is enough. Table and column names are literals from the calls below, while the values are
    // bound.
    const auto existe = [this](const char* tabela, const char* coluna, const char* codigo, const QVariant& banco,
                               const QVariant& valor) {
        QStringList sql = {QStringLiteral("SELECT COALESCE(MIN(%1),'-1') AS EXISTE FROM %2 WHERE 1 = 1")
                               .arg(QString::fromLatin1(coluna), QString::fromLatin1(tabela))};
        const bool comBanco = !banco.toString().trimmed().isEmpty();
        const bool comCodigo = !valor.toString().trimmed().isEmpty();
        if (comBanco)
            sql << QStringLiteral("   AND CODBCO = :CODBCO");
        if (comCodigo)
            sql << QStringLiteral("   AND %1 = :CODIGO").arg(QString::fromLatin1(codigo));
        qrGeral->Close();
        qrGeral->SQL().Assign(sql);
        if (comBanco)
            qrGeral->ParamByName(QStringLiteral("CODBCO")).SetValue(banco);
        if (comCodigo)
            qrGeral->ParamByName(QStringLiteral("CODIGO")).SetValue(valor);
        qrGeral->Open();
        const QString r = qrGeral->FieldByName(QStringLiteral("EXISTE")).AsString().trimmed();
        qrGeral->Close();
        return r != QLatin1String("-1");
    };
    qrDin_Titulos->PercorreRegistros([&](TZUpdateStatus) {
        // The walk itself cannot be stopped, so later records return at once and the first message
        // is kept.
        if (!mensagem.isEmpty())
            return;
        QString m;
        const auto f = [this](const char* c) { return qrDin_Titulos->FieldByName(QString::fromLatin1(c)).Value(); };
        const int des = f("CODDES").toInt();
        // Types 1 and 2 need a date; the other discount types pass without one.
        if ((des == 1 || des == 2) && f("DATDES").isNull())
            m = N("É necessário preencher a data para conceder o desconto.\n\r");
        if (!existe("ZV_CCB", "CARBCO", "CODCCB", f("CODBCO"), f("CODCCB")))
            m = N("Não existe código no banco para a carteira especificada.\n\r");
        if (!existe("ZV_ECB", "ECBBCO", "CODECB", f("CODBCO"), f("CODECB")))
            m = N("Não existe código no banco para a espécie especificada.\n\r");
        // Within one record a later check replaces an earlier one: if both CODCCB and CODECB fail,
        // the message is about the species.
        mensagem = m;
    });
    return mensagem;
}

// Returns true once everything is stored. Each failure returns false and leaves the lists open, so
// the user can correct and save again.
bool TdmManTitulo::GravaTitulos()
{
    // Brings a row still being edited into the cache first; the checks and the save would
    // otherwise miss it.
    qrDin_Titulos->CheckBrowseMode();
    const QString problema = ConfereAlteracoes();
    if (!problema.isEmpty()) {
        MostraMensagem(problema, QStringLiteral("Complemento"), 2);
        return false;
    }
    // Runs after the checks and outside the transaction below; an Exception here ends the save
    // before any cached update is applied.
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        return false; // its message was shown
    }
    try {
        // One transaction for both sets, so a title is not stored without the dates of its
        // instructions. The title update fails if its FLGEST changed since the search, and then
        // the instructions are not committed either.
        TTransacaoEscopo t(*Conexao());
        qrDin_Titulos->ApplyUpdates();
        Instrucoes->ApplyUpdates();
        t.Commit();
        // The caches are cleared only after the database has committed; after an error they still
        // hold the edits.
        qrDin_Titulos->CommitUpdates();
        Instrucoes->CommitUpdates();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao salvar os títulos. Erro: ") + e.Message(), QStringLiteral("Erro"), 1);
        return false;
    }
    return true;
}

// Cancels the cached edits by closing all lists, so a new Pesquisa is needed before titles can be
// shown again.
void TdmManTitulo::DesfazAlteracoes() { Fecha(); }
