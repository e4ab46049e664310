/*
 * Turns the filters of a budget search into one SELECT over ZV_ORC and runs the small lookups
 * around it. MontaPesquisa closes the result query and lets MontaSqlOrcamentos write the new
 * statement; it makes no call to open it. TemCondicaoOrcamento and the statement share Aplica and
 * PeriodoOrcamentoAtivo, so they agree on when those filters count. The lookups use queries
 * prepared in the constructor and close them before running them again, so a new call ends the
 * previous result of the same query.
 */
#include "zvdlcord.h"

#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QStringList>

TdmAchaOrd* dmAchaOrd = nullptr;

TdmAchaOrd* CriaDmAchaOrd()
{
    if (!dmAchaOrd)
        dmAchaOrd = new TdmAchaOrd();
    return dmAchaOrd;
}

static TRegistraCriacaoInicial s_registro(300, "dmAchaOrd", [](QObject*) -> QObject* { return CriaDmAchaOrd(); });

// ------------------------------------------------------------------ rules

bool PeriodoOrcamentoAtivo(const TFiltroOrcamento& f)
{
    return f.de.isValid() && f.ate.isValid() && f.numBlo.trimmed().isEmpty();
}

namespace {
// A ticked box with a blank value counts as not set, so it neither narrows the search nor
// satisfies TemCondicaoOrcamento.
bool Aplica(bool tique, const QString& valor) { return tique && !valor.trimmed().isEmpty(); }
} // namespace

// Fields without a tick, such as numRes or placas, count as soon as they are filled. Product, item
// status, tasks, reason and centre are not asked here although they narrow the statement, so a
// filter holding only a product returns false.
bool TemCondicaoOrcamento(const TFiltroOrcamento& f)
{
    return Aplica(f.situacao, f.situacaoValor) || Aplica(f.tipo, f.tipoPedido) || Aplica(f.filial, f.codFil)
           || Aplica(f.vendedor, f.vendedorChave) || Aplica(f.cliente, f.filCli) || !f.numRes.trimmed().isEmpty()
           || !f.numBlo.trimmed().isEmpty() || PeriodoOrcamentoAtivo(f) || !f.placas.trimmed().isEmpty()
           || !f.km.trimmed().isEmpty() || Aplica(f.aprovacao, f.aprova) || Aplica(f.aprCli, f.aprCliValor);
}

void MontaSqlOrcamentos(TSqlAdd& sql, const TFiltroOrcamento& f)
{
    for (const char* l : {"SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, LPAD(NUMPED, 10, '0') AS LPNPED,",
                          "ORC.PED_EM, ORC.DATENT, ORC.VLRTOT, ORC.PLACAS, ORC.QTD_KM,",
                          "CLI.FILCLI||'/'||TRIM(CLI.CODCLI) AS CODCLI,",
                          "CLI.NOMCLI||' '||COALESCE(CLI.ULTNOM,'') AS NOMCLI, DOM.DESDOM AS DESENT,",
                          "ORC.FLGEST, USU.APEUSU, ORC.APRCLI,", "ORC.PREDAV,", "CASE ORC.PREDAV WHEN 'D' THEN 'DAV'"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    // Kept out of the lists read with fromLatin1, which would turn a UTF-8 encoded é into two
    // wrong characters.
    sql.AdicionaLinha(QStringLiteral("WHEN 'P' THEN 'Pré-Venda'"));
    for (const char* l : {"ELSE '' END AS DESPREDAV,", "ORC.NUMBLO,", "CASE ORC.TIPPED WHEN 'O' THEN 'DAV'",
                          "WHEN 'S' THEN 'DAV-OS'"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    sql.AdicionaLinha(QStringLiteral("WHEN 'P' THEN 'Pré-Venda'"));
    for (const char* l :
         {"ELSE '' END AS DES_TIPPED, ORC.FLGBON", "FROM ZV_ORC ORC INNER JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI",
          "AND CLI.CODCLI = ORC.CODCLI", "LEFT  JOIN ZV_USU USU ON USU.FILUSU = ORC.FILVEN", "AND USU.CODUSU = ORC.CODVEN",
          "LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'ORC'", "AND DOM.CODCHR = ORC.TIPENT AND DOM.NOMCPO = 'TIPENT'"})
        sql.AdicionaLinha(QString::fromLatin1(l));
    // Both branches write the WHERE, so every later clause can begin with AND whatever filters are
    // set.
    if (Aplica(f.tipo, f.tipoPedido))
        sql.AdicionaLinhaValor(QStringLiteral("WHERE TIPPED IN (:TIPPED)"), QStringLiteral("TIPPED"), f.tipoPedido);
    else
        sql.AdicionaLinha(QStringLiteral("WHERE TIPPED IN ('O','S','P')"));
    // Without a chosen status the search is still limited to A and C; budgets in another status
    // appear only when that value is asked for.
    if (Aplica(f.situacao, f.situacaoValor))
        sql.AdicionaLinhaValor(QStringLiteral("AND FLGEST = :FLGEST"), QStringLiteral("FLGEST"), f.situacaoValor);
    else
        sql.AdicionaLinha(QStringLiteral("AND FLGEST IN ('A','C')"));
    if (Aplica(f.aprovacao, f.aprova) && !f.tipoEntrega)
        sql.AdicionaLinha(QStringLiteral("AND TIPENT <> '6'"));
    // Either form asks for at least one matching item. With excetoSituacao and the value C, a
    // budget holding one item in A and one in C still passes, because the A item differs; only a
    // budget with all items in C is left out by that comparison.
    if (Aplica(f.situacaoItem, f.situacaoItemValor)) {
        sql.AdicionaLinha(QStringLiteral("AND (CODFIL,TIPPED,NUMPED) IN (SELECT CODFIL,TIPPED,NUMPED"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_IOR"));
        sql.AdicionaLinhaValor(f.excetoSituacao ? QStringLiteral("WHERE FLGEST <> :SITITE)") : QStringLiteral("WHERE FLGEST = :SITITE)"),
                               QStringLiteral("SITITE"), f.situacaoItemValor);
    }
    if (Aplica(f.filial, f.codFil))
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.CODFIL =:CODFIL"), QStringLiteral("CODFIL"), f.codFil);
    if (PeriodoOrcamentoAtivo(f))
        sql.AdicionaLinha(QStringLiteral("AND ") + MontaPeriodoSql(QStringLiteral("ped_em"), f.de, f.ate));
    // filCli alone decides whether the clause is written, but both halves are bound, so codCli has
    // to be filled along with it.
    if (Aplica(f.cliente, f.filCli)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.FILCLI =:FILCLI"), QStringLiteral("FILCLI"), f.filCli);
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.CODCLI =:CODCLI"), QStringLiteral("CODCLI"), f.codCli);
    }
    // Zeros fill the number to eight places, so 1234 is compared as 00001234; numRes below is
    // bound as it stands.
    if (!f.numBlo.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.NUMBLO =:NUMBLO"), QStringLiteral("NUMBLO"),
                               PreencheEsquerda(f.numBlo.trimmed(), QLatin1Char('0'), 8));
    if (!f.numRes.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.NUMRES =:NUMRES"), QStringLiteral("NUMRES"), f.numRes);
    // The key is cut by position: "001 25" gives FILVEN "001" and CODVEN " 25". The first part
    // must therefore take up exactly three characters, padding included.
    if (Aplica(f.vendedor, f.vendedorChave)) {
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.FILVEN =:FILVEN"), QStringLiteral("FILVEN"), f.vendedorChave.mid(0, 3));
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.CODVEN =:CODVEN"), QStringLiteral("CODVEN"), f.vendedorChave.mid(3, 3));
    }
    if (!f.placas.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.PLACAS =:PLACAS"), QStringLiteral("PLACAS"), f.placas);
    if (!f.km.trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.QTD_KM =:QTD_KM"), QStringLiteral("QTD_KM"), f.km);
    // codcor and codtam take part even at their default of 0, so this finds budgets with that one
    // grade item, not with just any item of the product.
    if (f.produto && !(f.filmat + f.codmat).trimmed().isEmpty()) {
        sql.AdicionaLinha(QStringLiteral("AND (CODFIL,TIPPED,NUMPED) IN (SELECT CODFIL,TIPPED,NUMPED"));
        sql.AdicionaLinha(QStringLiteral("FROM ZV_IOR"));
        sql.AdicionaLinhaValor(QStringLiteral("WHERE FILMAT = :FILMAT"), QStringLiteral("FILMAT"), f.filmat);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODMAT =:CODMAT"), QStringLiteral("CODMAT"), f.codmat);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODCOR = :CODCOR"), QStringLiteral("CODCOR"), f.codcor);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODTAM = :CODTAM)"), QStringLiteral("CODTAM"), f.codtam);
    }
    if (Aplica(f.aprovacao, f.aprova))
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.APROVA =:APROVA"), QStringLiteral("APROVA"), f.aprova);
    if (Aplica(f.aprCli, f.aprCliValor))
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.APRCLI =:APRCLI"), QStringLiteral("APRCLI"), f.aprCliValor);
    // The approval tick is not looked at here, so motivo has to be null whenever no reason is
    // meant to apply.
    if (!f.motivo.isNull() && !f.motivo.toString().trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND ORC.CHVAPR =:CHVAPR"), QStringLiteral("CHVAPR"), f.motivo);
    // Tasks count only when the search is narrowed to type S. tipoTarefa 0 gives EXISTS, 1 gives
    // NOT EXISTS and -1 no clause. With 1, a budget that has tasks in other situations still
    // passes, since the subselect looks only for the given one.
    if (f.tipo && f.tipoPedido == QLatin1String("S") && f.tarefas && f.tipoTarefa >= 0 && !f.situacaoTarefa.trimmed().isEmpty()) {
        sql.AdicionaLinha(f.tipoTarefa == 0 ? QStringLiteral("AND EXISTS") : QStringLiteral("AND NOT EXISTS"));
        for (const char* l : {"(SELECT 1 AS OK", "FROM ZV_IOR IOR INNER JOIN ZV_WOR WOR ON IOR.CODFIL=WOR.FILPED",
                              "AND IOR.TIPPED=WOR.TIPPED", "AND IOR.NUMPED=WOR.NUMPED", "AND IOR.NUMITE=WOR.ITEPED",
                              "WHERE IOR.CODFIL=ORC.CODFIL", "AND IOR.TIPPED=ORC.TIPPED", "AND IOR.NUMPED=ORC.NUMPED"})
            sql.AdicionaLinha(QString::fromLatin1(l));
        sql.AdicionaLinhaValor(QStringLiteral("AND WOR.FLGSIT=:FLGSIT)"), QStringLiteral("FLGSIT"), f.situacaoTarefa);
    }
    // USU comes from a left join, so this condition also drops budgets whose seller has no ZV_USU
    // row.
    if (f.centro && !f.centroValor.isNull() && !f.centroValor.toString().trimmed().isEmpty())
        sql.AdicionaLinhaValor(QStringLiteral("AND USU.CODCTR = :CODCTR"), QStringLiteral("CODCTR"), f.centroValor);
    sql.AdicionaLinha(QStringLiteral("ORDER BY NUMPED"));
}

// ------------------------------------------------------------------ data module

TdmAchaOrd::TdmAchaOrd(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaOrd"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    auto nova = [&](const char* nome, std::initializer_list<const char*> linhas) {
        auto* q = new TZQuery(c, this);
        q->Name = QString::fromLatin1(nome);
        q->setObjectName(q->Name);
        for (const char* l : linhas)
            q->SQL().Add(QString::fromLatin1(l));
        return q;
    };
    // The condition 1=0 yields no rows, should the query be opened before MontaPesquisa has
    // replaced its text.
    qrDin_Pes = nova("qrDin_Pes", {"SELECT * FROM ZV_ORC", "WHERE 1=0"});
    // The test on BSC.FLGEST belongs in the join: an item whose only ZV_BSC row is in C stays
    // listed under its product name, whereas in the WHERE the test would remove it. With a
    // matching row the name is taken from ZV_TIN.
    qr_Item = nova("qr_Item",
                   {"SELECT IPR.REFPRO,",
                    "CASE WHEN BSC.FILTIN IS NULL THEN IPR.NOMPRO ELSE TIN.DESMAT||' '||TIN.ESPMAT END AS NOMPRO,",
                    "IOR.NUMITE, IOR.QTDITE, IOR.VLRITE, IOR.FLGEST",
                    "FROM ZV_IOR IOR INNER JOIN TV_IPR IPR USING (FILMAT,CODMAT,CODCOR,CODTAM)",
                    "LEFT JOIN ZV_BSC BSC ON BSC.FILPED = IOR.CODFIL", "AND BSC.TIPPED = IOR.TIPPED",
                    "AND BSC.NUMPED = IOR.NUMPED", "AND BSC.ITEPED = IOR.NUMITE", "AND BSC.FLGEST <> 'C'",
                    "LEFT JOIN ZV_TIN TIN ON TIN.CODFIL = BSC.FILTIN", "AND TIN.SEQUEN = BSC.SEQTIN",
                    "WHERE IOR.CODFIL = :CODFIL", "AND IOR.NUMPED = :NUMPED", "AND IOR.TIPPED = :TIPPED",
                    "ORDER BY NUMITE"});
    qrBusGrade = nova("qrBusGrade",
                      {"SELECT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS DIVISAO, IPR.ITESUB AS SUBDIVISAO,",
                       "MAR.DESMAR AS MARCA, CLI.NOMCLI, CLI.ULTNOM, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM",
                       "FROM TV_IPR IPR LEFT JOIN ZV_REL REL ON REL.FILPAR = IPR.FILMAR",
                       "AND REL.CODPAR = IPR.CODMAR AND REL.TIPPAR = IPR.TIPMAR",
                       "LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR",
                       "LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR",
                       "AND MAR.ITEMAR = IPR.ITEMAR", "WHERE 1 = 1 AND IPR.REFPRO = :REFPRO"});
    qr_Aprovacao = nova("qr_Aprovacao", {"select codtab, desapr, aprova", "from td_apr", "where aprova = :aprova",
                                         "order by desapr"});
    qr_Cfg = nova("qr_Cfg", {"SELECT USA_PLACA_ORCAMENTO", "FROM ZV_CFG"});
    qr_Cliente = nova("qr_Cliente", {"SELECT NOMCLI, ULTNOM FROM ZV_CLI", "WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"});
}

TdmAchaOrd::~TdmAchaOrd()
{
    if (dmAchaOrd == this)
        dmAchaOrd = nullptr;
}

void TdmAchaOrd::MontaPesquisa(const TFiltroOrcamento& f)
{
    qrDin_Pes->Close();
    TSqlAdd sql(qrDin_Pes);
    MontaSqlOrcamentos(sql, f);
}

// numped comes before tipped, unlike the CODFIL, TIPPED, NUMPED order used in the search
// statement; all are strings, so the compiler does not notice a swap.
void TdmAchaOrd::AbreItens(const QString& codfil, const QString& numped, const QString& tipped)
{
    qr_Item->Close();
    qr_Item->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    qr_Item->ParamByName(QStringLiteral("NUMPED")).SetAsString(numped);
    qr_Item->ParamByName(QStringLiteral("TIPPED")).SetAsString(tipped);
    qr_Item->Open();
}

void TdmAchaOrd::AbreAprovacao(const QString& aprova)
{
    qr_Aprovacao->Close();
    // The statement goes through the dialect's name adjustment before every reopening.
    qr_Aprovacao->SQL().SetText(AjustaNomeBanco(qr_Aprovacao->SQL().Text()));
    // The adjusted text was stored back, so from the second call on AjustaNomeBanco receives its
    // own output and must leave it unchanged. The value is bound after SetText, so it belongs to
    // the statement about to be opened.
    qr_Aprovacao->ParamByName(QStringLiteral("aprova")).SetAsString(aprova);
    if (!aprova.trimmed().isEmpty())
        qr_Aprovacao->Open();
}

bool TdmAchaOrd::UsaPlaca()
{
    // Read again on each call, so a changed setting is picked up. An empty ZV_CFG counts as yes,
    // as does any value but F.
    qr_Cfg->Close();
    qr_Cfg->Open();
    return qr_Cfg->IsEmpty() || qr_Cfg->FieldByName(QStringLiteral("USA_PLACA_ORCAMENTO")).AsString() != QLatin1String("F");
}

void TdmAchaOrd::AbreGrade(const QString& refpro)
{
    qrBusGrade->Close();
    qrBusGrade->ParamByName(QStringLiteral("REFPRO")).SetAsString(refpro);
    qrBusGrade->Open();
}

QStringList TdmAchaOrd::NomesCliente(const QString& filcli, const QString& codcli)
{
    qr_Cliente->Close();
    qr_Cliente->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qr_Cliente->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qr_Cliente->Open();
    // The list holds either both names or nothing, so a caller must test for empty before taking
    // an element.
    QStringList r;
    if (!qr_Cliente->IsEmpty())
        r << qr_Cliente->FieldByName(QStringLiteral("NOMCLI")).AsString()
          << qr_Cliente->FieldByName(QStringLiteral("ULTNOM")).AsString();
    qr_Cliente->Close();
    return r;
}
