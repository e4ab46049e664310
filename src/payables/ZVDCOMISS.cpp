/*
 * Searches commissions, checks the changes of situation made on the marked rows and writes them
 * back with their current-account entries. Pesquisa runs the query built by MontaSqlComissao,
 * which returns the situation twice: FLGEST, which may be edited, and FLGEST_OLD, which keeps what
 * was read. VerificaMudancas and Grava compare the two on rows whose VIRTUAL mark is 'T'. Grava
 * does not repeat the check, so VerificaMudancas has to come first and return an empty text. The
 * two functions that turn a percentage into a value and back need no database.
 */
#include "ZVDCOMISS.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QStringList>

TdmComissao* dmComissao = nullptr;

TdmComissao* CriaDmComissao()
{
    if (!dmComissao)
        dmComissao = new TdmComissao();
    return dmComissao;
}

static TRegistraCriacaoInicial s_registro(300, "dmComissao", [](QObject*) -> QObject* { return CriaDmComissao(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
QString L(const char* t) { return QString::fromLatin1(t); }
} // namespace

// Returns the SQL text and fills p with one value for each placeholder in it. What the user
// filters by goes into p and never into the text. The map is not cleared here, so the caller
// passes an empty one.
QString MontaSqlComissao(const TFiltroComissao& f, QVariantMap& p)
{
    // FLGPAR sorts the row by its sale. A negative sale gives 'D'; one of 100,00 with an
    // instalment of 100,00 due on the day of sale gives 'V', an instalment of 40,00 due that day
    // gives 'E', and a later due date gives 'P'. A commission without an instalment also falls to
    // 'P', because comparisons with null do not hold. For TIPCMS 'I', VLRPAR shows the whole sale
    // instead of the instalment.
    QStringList l{
        L("SELECT VEN.CODFIL AS VENPK1, VEN.SEQUEN AS VENPK2,"),
        L("       CASE WHEN CMS.TIPCMS = 'I' THEN VEN.VLRLIQ ELSE REC.VLRPAR END AS VLRPAR,"),
        L("       CMS.*,"),
        L("       CASE WHEN VEN.VLRLIQ < 0 THEN 'D'"),
        L("            WHEN VEN.VLRLIQ = REC.VLRPAR AND TRUNC(VEN.DATHOR) = TRUNC(REC.DATVEN) THEN 'V'"),
        L("            WHEN TRUNC(VEN.DATHOR) = TRUNC(REC.DATVEN) THEN 'E' ELSE 'P' END AS FLGPAR,"),
        L("       CASE WHEN CMS.TIPCMS = 'I' THEN CL_IND.NOMCLI||' (Indicador)'"),
        L("            ELSE USU.APEUSU||' (Vendedor)' END AS FAVORECIDO,"),
        L("       VEN.NUMNOT, VEN.CODSER, VEN.CODPGT, VEN.CODGUI, VEN.FILGUI, VEN.CODVEN, VEN.FILVEN, VEN.NUMECF,"),
        L("       VEN.EXPORT, VEN.DATFIS, TRUNC(VEN.DATHOR) AS DATA, VEN.CODFIL AS FILFAT, VEN.SEQFAT,"),
        L("       VEN.SEQUEN AS SEQVEN, CMS.FLGEST AS FLGEST_OLD, CMS.FLGEST AS FLGEST_OLD_SIT,"),
        L("       CMS.VLRCMS AS VLRCMS_OLD, REC.TIPCCC, REC.CODFIL AS RCODFIL, REC.SEQUEN AS RSEQUEN,"),
        L("       NVL(PLA.FILPGT, '')||NVL(PLA.CODPGT, '') AS FILCODPLA, VENCLI.NOMCLI"),
        L("  FROM ZV_CMS CMS"),
        L("  JOIN ZV_VEN VEN ON CMS.FILREC = VEN.CODFIL AND CMS.SEQREC = VEN.SEQUEN"),
        L("  JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT"),
        L("  LEFT JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
        L("                      AND REC.NUMPAR = CMS.NUMPAR AND REC.SUBPAR = CMS.SUBPAR"),
        L("  LEFT JOIN ZV_USU USU ON USU.FILCLI = CMS.FILCLI AND USU.CODCLI = CMS.CODCLI"),
        L("  LEFT JOIN ZV_CLI CL_IND ON CL_IND.FILCLI = VEN.FILGUI AND CL_IND.CODCLI = VEN.CODGUI"),
        L("  LEFT JOIN ZV_CLI VENCLI ON VENCLI.FILCLI = VEN.FILCLI AND VENCLI.CODCLI = VEN.CODCLI"),
        L(" WHERE 1=1"),
    };
    // Adds the condition and its value together, so text and map cannot drift apart. The name
    // given must equal the placeholder in the line, since Pesquisa binds by name.
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QVariant& valor) {
        if (!se)
            return;
        l << L(linha);
        p.insert(L(nome), valor);
    };
    condicao(f.cliente, "   AND VEN.FILCLI = :FILCLI", "FILCLI", f.filCli);
    condicao(f.cliente, "   AND VEN.CODCLI = :CODCLI", "CODCLI", f.codCli);
    // Both limits are included and compared with the time of day. An upper limit of 00:00 on the
    // 31st therefore leaves out the sales made later that day.
    condicao(f.de.isValid(), "   AND VEN.DATHOR >= :DATADE", "DATADE", f.de);
    condicao(f.ate.isValid(), "   AND VEN.DATHOR <= :DATAATE", "DATAATE", f.ate);
    // The seller filter counts only when the beneficiary filter is off or set to 'V', and the
    // indicator filter only when it is off or set to 'I'. A filter that contradicts the chosen
    // kind is ignored rather than emptying the result.
    const bool semFavorecido = !f.favorecido;
    condicao(f.vendedor && (semFavorecido || f.tipoFavorecido == L("V")), "   AND USU.FILUSU||USU.CODUSU = :VENDEDOR",
             "VENDEDOR", f.vendedorChave);
    condicao(f.favorecido, "   AND CMS.TIPCMS = :TIPCMS", "TIPCMS", f.tipoFavorecido);
    // A condition on REC also drops the commissions that have no instalment, although the join
    // itself keeps them.
    condicao(f.situacaoParcela, "   AND REC.FLGEST = :FLGPAR", "FLGPAR", f.flgPar);
    condicao(f.situacaoComissao, "   AND CMS.FLGEST = :FLGCMS", "FLGCMS", f.flgCms);
    if (f.indicador && (semFavorecido || f.tipoFavorecido == L("I"))) {
        condicao(true, "   AND VEN.FILGUI = :FILGUI", "FILGUI", f.filInd);
        condicao(true, "   AND VEN.CODGUI = :CODGUI", "CODGUI", f.codInd);
        l << L("   AND CMS.TIPCMS = 'I'");
    }
    // Text made only of blanks counts as no filter. Branch, series and ECF are bound as typed,
    // without trimming.
    condicao(!f.filial.trimmed().isEmpty(), "   AND VEN.CODFIL = :DOCFIL", "DOCFIL", f.filial);
    condicao(!f.serie.trimmed().isEmpty(), "   AND VEN.CODSER = :DOCSER", "DOCSER", f.serie);
    condicao(!f.ecf.trimmed().isEmpty(), "   AND VEN.NUMECF = :DOCECF", "DOCECF", f.ecf);
    // The number blank-padded on the left to six; a longer one cut to its first six.
    condicao(!f.numero.trimmed().isEmpty(), "   AND VEN.NUMNOT = :DOCNUM", "DOCNUM",
             f.numero.trimmed().rightJustified(6, QLatin1Char(' '), true));
    // The instalment number is treated likewise with a width of two: "3" becomes blank and 3, and
    // "123" is cut to "12".
    condicao(!f.parcela.trimmed().isEmpty(), "   AND REC.NUMPAR = :DOCPAR", "DOCPAR",
             f.parcela.trimmed().rightJustified(2, QLatin1Char(' '), true));
    switch (f.ordem) {
    case 0: l << L(" ORDER BY DATA, VEN.NUMNOT"); break;
    case 1: l << L(" ORDER BY FAVORECIDO, VEN.NUMNOT"); break;
    case 2: l << L(" ORDER BY VENCLI.NOMCLI, VEN.NUMNOT"); break;
    default: l << L(" ORDER BY VEN.NUMNOT"); break;
    }
    return l.join(QLatin1Char('\n'));
}

// Multiplies before dividing and rounds once, at the end: 333,33 at 5 percent is 16,6665 and gives
// 16,67.
Currency ValorComissao(Currency base, Currency percentual)
{
    return ArredondaValor(base * percentual / Currency::DoInteiro(100), 2);
}

// The inverse of ValorComissao, kept to four decimals: 10,00 on a base of 300,00 gives 3,3333. A
// zero base has no percentage to work out, so the current one is returned and the division is
// avoided.
Currency PercentualComissao(Currency valor, Currency base, Currency percentualAtual)
{
    if (base == Currency())
        return percentualAtual;
    return ArredondaValor(valor * Currency::DoInteiro(100) / base, 4);
}

// Returns an empty text when the change is allowed. From '2' a commission may go to 'A', or to 'P'
// with the permission; from 'A' to '2' or 'C'; from 'P' back to 'A' only; from 'C' nowhere. An
// unchanged situation passes, and so does any change from a code not listed here.
QString ValidaMudancaSituacao(const QString& de, const QString& para, bool permissaoPagar, const QString& apelido)
{
    if (de == para)
        return QString();
    if (de == L("2")) {
        if (para == L("P"))
            return permissaoPagar ? QString()
                                  : N("Usuário ") + QLatin1Char('"') + apelido + QLatin1Char('"') + N(" não tem ")
                                        + N("permissão para autorizar comissão!");
        if (para != L("A"))
            return N("Situação inválida. Só é permitido alterar de \"Autorizado\" para \"Aberto\" ou \"Pago\"!");
        return QString();
    }
    if (de == L("A"))
        return (para == L("2") || para == L("C"))
                   ? QString()
                   : N("Situação inválida. Só é permitido alterar de \"Aberto\" para \"Autorizado\" ou \"Cancelado\"!");
    if (de == L("C"))
        return N("Situação inválida. Não é permitido alterar uma situação \"Cancelado\"!");
    if (de == L("P"))
        return para == L("A") ? QString() : N("Situação inválida. Só é permitido alterar a situação de \"Pago\" para \"Aberto\"!");
    return QString();
}

TdmComissao::TdmComissao(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(L("dmComissao"));
    qr_Comissao = new TZQuery(m_conexao, this);
    qr_Comissao->Name = L("qr_Comissao");
    qr_Comissao->CachedUpdates = true;
    qr_Comissao->KeyFields = L("CODFIL;SEQUEN");
    // VIRTUAL exists only in memory and starts as 'F'. It is the row's mark, which the check and
    // the save both look for.
    qr_Comissao->AdicionaCampoMemoria(L("VIRTUAL"), QMetaType::QString, L("F"), 1);
    Parceiro = new TZQuery(m_conexao, this);
    Parceiro->Name = L("Parceiro");
    Parceiro->SQL().Assign({L("SELECT NOMCLI, ULTNOM FROM TV_PAR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
}

TdmComissao::~TdmComissao()
{
    if (dmComissao == this)
        dmComissao = nullptr;
}

TZConnection* TdmComissao::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// The two moments travel as quoted text in day, month, year order, so this format is part of what
// the procedure expects and cannot be changed on this side alone.
void TdmComissao::RecalculaComissoes(const QString& filial, const QDateTime& de, const QDateTime& ate)
{
    const QString formato = L("dd/MM/yyyy HH:mm:ss");
    TTransacaoEscopo t(Conexao());
    Conexao()->ExecSQL(MontaExecucaoProcedure(
        L("CALCULA_COMISSAO"), QuotedStr(filial) + L(", ") + QuotedStr(de.toString(formato)) + L(", ")
                                   + QuotedStr(ate.toString(formato))));
    t.Commit();
}

// Closes the earlier result, dropping its marks, and returns the number of rows found. The SQL is
// set before the values are bound because the parameters come from its text.
int TdmComissao::Pesquisa(const TFiltroComissao& f)
{
    qr_Comissao->Close();
    QVariantMap p;
    qr_Comissao->SQL().SetText(MontaSqlComissao(f, p));
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        qr_Comissao->ParamByName(it.key()).SetValue(it.value());
    qr_Comissao->Open();
    return qr_Comissao->RecordCount();
}

bool TdmComissao::TemMarcados() const
{
    for (int i = 0; i < qr_Comissao->RecordCount(); ++i) {
        TZQuery::LeituraLinha ler(*qr_Comissao, i);
        if (qr_Comissao->FieldByName(L("VIRTUAL")).AsString() == L("T"))
            return true;
    }
    return false;
}

// Stops at the first marked row whose change is refused and returns its message. Rows are read
// here from 0, but linha counts from 1, as SetRecNo does in Grava; it stays -1 when every marked
// row passes.
QString TdmComissao::VerificaMudancas(bool permissaoPagar, int& linha)
{
    linha = -1;
    for (int i = 0; i < qr_Comissao->RecordCount(); ++i) {
        TZQuery::LeituraLinha ler(*qr_Comissao, i);
        if (qr_Comissao->FieldByName(L("VIRTUAL")).AsString() != L("T"))
            continue;
        const QString de = qr_Comissao->FieldByName(L("FLGEST_OLD")).AsString().trimmed();
        const QString para = qr_Comissao->FieldByName(L("FLGEST")).AsString().trimmed();
        const QString erro = ValidaMudancaSituacao(de, para, permissaoPagar, ApelidoUsuario);
        if (!erro.isEmpty()) {
            linha = i + 1;
            return erro;
        }
    }
    return QString();
}

// The entry of a commission paid (2 -> P) or reversed (P -> A); every value bound.
void TdmComissao::LancaComissaoContaCorrente(bool pagamento)
{
    // Reads the dataset's current row, so Grava must have placed it on the commission before
    // calling.
    const auto c = [this](const char* nome) -> TZField& { return qr_Comissao->FieldByName(L(nome)); };
    TZQuery q(Conexao());
    q.SQL().Assign({L("INSERT INTO ZV_CCC (FILCMS, SEQCMS, CODFIL, CODUSU, FILUSU, FILCLI, CODCLI, NUMDOC, DATOPE, DATFIS,"),
                    L("                    TIPCCC, VLRLAN, FILFAT, SEQFAT, COMPLE, STATUS, NUMECF, EXPORT, PORORI, CHKFAT)"),
                    L("VALUES (:FILCMS, :SEQCMS, :CODFIL, :CODUSU, :FILUSU, :FILCLI, :CODCLI, :NUMDOC, TRUNC(AGORA()),"),
                    L("        TRUNC(AGORA()), 1, :VLRLAN, :FILFAT, :SEQFAT, :COMPLE, :STATUS, :NUMECF, :EXPORT, 0, 'F')")});
    const Currency valor = c("VLRCMS").AsCurrency();
    // FILFAT is the sale's branch and is filled even without an invoice. Both columns are
    // therefore left null when SEQFAT is blank, so that no branch is stored without its number.
    const bool temFatura = !c("SEQFAT").IsNull() && !c("SEQFAT").AsString().trimmed().isEmpty();
    const QString texto = (pagamento ? N("Comissão para ") : N("Estorno comissão para ")) + c("FAVORECIDO").AsString();
    // A commission of 25,00 is entered as 25,00 with STATUS 'P' when paid, and as -25,00 with
    // STATUS 'A' when reversed.
    const QVariantMap v{
        {L("FILCMS"), c("CODFIL").AsString()},
        {L("SEQCMS"), c("SEQUEN").AsString()},
        {L("CODFIL"), FilialAtual},
        {L("CODUSU"), CodigoUsuario},
        {L("FILUSU"), FilialAtual},
        {L("FILCLI"), c("FILCLI").Value()},
        {L("CODCLI"), c("CODCLI").Value()},
        {L("NUMDOC"), c("NUMNOT").Value()},
        {L("VLRLAN"), (pagamento ? valor : -valor).ParaVariant()},
        {L("FILFAT"), temFatura ? c("FILFAT").Value() : QVariant()},
        {L("SEQFAT"), temFatura ? c("SEQFAT").Value() : QVariant()},
        // COMPLE holds 60 characters: a long beneficiary's name is cut, not refused.
        {L("COMPLE"), texto.left(60)},
        {L("STATUS"), pagamento ? L("P") : L("A")},
        {L("NUMECF"), c("NUMECF").Value()},
        {L("EXPORT"), c("EXPORT").Value()},
    };
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    // Anything but one inserted row raises, which leaves Grava before its commit.
    if (q.ExecSQL() != 1)
        throw Exception(N("Lançamento em conta corrente não gravado."));
}

// Writes five columns of the current row; an edit to any other column is not stored.
void TdmComissao::AtualizaComissao()
{
    const auto c = [this](const char* nome) -> TZField& { return qr_Comissao->FieldByName(L(nome)); };
    TZQuery q(Conexao());
    q.SQL().Assign({L("UPDATE ZV_CMS SET BASCMS = :BASCMS, PERCMS = :PERCMS, COMSOB = :COMSOB, VLRCMS = :VLRCMS,"),
                    L("       FLGEST = :FLGEST"),
                    L(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    for (const char* campo : {"BASCMS", "PERCMS", "COMSOB", "VLRCMS", "FLGEST"})
        q.ParamByName(L(campo)).SetValue(c(campo).Value());
    // The key is taken from the values as read, so the row is still found if the key fields were
    // touched in memory. When no row matches, the exception stops the whole save.
    q.ParamByName(L("OLD_CODFIL")).SetValue(c("CODFIL").OldValue());
    q.ParamByName(L("OLD_SEQUEN")).SetValue(c("SEQUEN").OldValue());
    if (q.ExecSQL() != 1)
        throw Exception(N("A comissão foi alterada ou excluída por outro usuário."));
}

void TdmComissao::Grava()
{
    // Settles a row still being edited, so that the loops below read its final values.
    qr_Comissao->CheckBrowseMode();
    TTransacaoEscopo t(Conexao());
    const int n = qr_Comissao->RecordCount();
    // The current-account entries first, in row order ...
    for (int i = 1; i <= n; ++i) {
        qr_Comissao->SetRecNo(i);
        if (qr_Comissao->FieldByName(L("VIRTUAL")).AsString() != L("T"))
            continue;
        const QString de = qr_Comissao->FieldByName(L("FLGEST_OLD")).AsString().trimmed();
        const QString para = qr_Comissao->FieldByName(L("FLGEST")).AsString().trimmed();
        // A commission of zero moves no money and gets no entry, but the second loop still stores
        // its new situation.
        if (de == para || qr_Comissao->FieldByName(L("VLRCMS")).AsCurrency() == Currency())
            continue;
        // Only payment and its reversal touch the current account. Authorising, cancelling or
        // reopening an authorised commission passes through without an entry.
        if (de == L("2") && para == L("P"))
            LancaComissaoContaCorrente(true);
        else if (de == L("P") && para == L("A"))
            LancaComissaoContaCorrente(false);
    }
    // ... then the commissions of the marked rows that changed.
    for (int i = 1; i <= n; ++i) {
        qr_Comissao->SetRecNo(i);
        // Both conditions are needed: an edited row without the mark is not written, and a marked
        // row without edits needs no update.
        if (qr_Comissao->FieldByName(L("VIRTUAL")).AsString() == L("T") && qr_Comissao->UpdateStatus() == TZUpdateStatus::usModified)
            AtualizaComissao();
    }
    // The dataset is not read again here, and FLGEST_OLD still holds the earlier situation.
    // Pesquisa has to run before another save, or the same change would be entered twice.
    t.Commit();
}

void TdmComissao::FechaTudo()
{
    // Pending edits are dropped, not saved, and only an open dataset can have them.
    if (qr_Comissao->Active())
        qr_Comissao->CancelUpdates();
    qr_Comissao->Close();
    Parceiro->Close();
}
