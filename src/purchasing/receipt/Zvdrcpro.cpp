/*
 * Keeps one goods receipt in memory, header and items, and carries it to and from the database.
 * The constructor fixes the SQL of most queries; the opening methods then bind keys and load rows
 * into two datasets with cached updates, where edits wait. Grava sends everything in one
 * transaction: new references first, then the header, then the items under the key the database
 * gave the header. Exclui works the other way round, items before header. The supplier, product,
 * branch and order searches beside them just read, and several methods share the scratch query
 * m_consulta, so a result there must be copied out before the next use.
 */
#include "Zvdrcpro.h"

#include "ZVURCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMascaraCampo.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <exception>
#include <QVector>

namespace {
QString L(const char* t) { return QString::fromUtf8(t); }

TZQuery* NovaConsulta(TZConnection* c, QObject* dono, const char* nome)
{
    auto* q = new TZQuery(c, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

// Replaces the whole statement, one SQL line per array element. The clearing matters for
// m_consulta, which still holds the text of whoever used it last.
void Texto(TZQuery* q, std::initializer_list<const char*> linhas)
{
    q->SQL().Clear();
    for (const char* l : linhas)
        q->SQL().Add(L(l));
}

QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }

// Both ways of opening the header select this one list, so each parameter of the update statements
// below finds its field whether the receipt is new or loaded. A column added here has to be added
// to the INSERT and the UPDATE as well.
const char* kColunasRecepcao = "CODFIL, SEQUEN, FILFOR, CODFOR, TIPFOR, CODSER, SUBSER, NUMNOT, DATRCP, ATU_EM, FLGEST, "
                               "FILUSU, CODUSU, FILSUP, CODSUP, OBSERV, NUMVOL";
} // namespace

// A null connection falls back to the default one. Every query is created on the same connection,
// which lets Grava and Exclui cover them with a single transaction.
TdmRecProduto::TdmRecProduto(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmRecProduto"));
    qrDin_Recepcao = NovaConsulta(m_conexao, this, "qrDin_Recepcao");
    // Edits and inserts stay in the dataset's cache until ApplyUpdates, so leaving the screen or
    // opening another receipt costs nothing in the database.
    qrDin_Recepcao->CachedUpdates = true;
    qrDin_Recepcao->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    updRecepcao = new TZELVARUpdateSQL(this);
    updRecepcao->setObjectName(QStringLiteral("updRecepcao"));
    // The block state goes in with a new receipt too: a receipt blocked before its first
    // save keeps the block.
    updRecepcao->InsertSQL().Add(L("INSERT INTO ZV_RCP (CODFIL, SEQUEN, FILFOR, CODFOR, TIPFOR, CODSER, SUBSER, NUMNOT, "
                                   "DATRCP, ATU_EM, FLGEST, FILUSU, CODUSU, FILSUP, CODSUP, OBSERV, NUMVOL)"));
    // SEQUEN goes in as NULL because the database numbers the receipt. The dataset does not learn
    // that number from this statement, which is why Grava reads the receipt back.
    updRecepcao->InsertSQL().Add(L("VALUES (:CODFIL, NULL, :FILFOR, :CODFOR, :TIPFOR, :CODSER, :SUBSER, :NUMNOT, "
                                   ":DATRCP, :ATU_EM, :FLGEST, :FILUSU, :CODUSU, :FILSUP, :CODSUP, :OBSERV, :NUMVOL)"));
    updRecepcao->ModifySQL().Add(L("UPDATE ZV_RCP SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, FILFOR = :FILFOR, CODFOR = :CODFOR, "
                                   "TIPFOR = :TIPFOR, CODSER = :CODSER, SUBSER = :SUBSER, NUMNOT = :NUMNOT, DATRCP = :DATRCP, "
                                   "ATU_EM = :ATU_EM, FLGEST = :FLGEST, FILUSU = :FILUSU, CODUSU = :CODUSU, FILSUP = :FILSUP, "
                                   "CODSUP = :CODSUP, OBSERV = :OBSERV, NUMVOL = :NUMVOL"));
    // The OLD_ parameters carry the key as it was read, so the row is still found when the key
    // fields themselves were edited.
    updRecepcao->ModifySQL().Add(L(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    updRecepcao->DeleteSQL().Add(L("DELETE FROM ZV_RCP WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    qrDin_Recepcao->SetUpdateObject(updRecepcao);

    Item = NovaConsulta(m_conexao, this, "Item");
    Item->CachedUpdates = true;
    Item->KeyFields = QStringLiteral("CODFIL;SEQUEN;NUMITE");
    // Left joins keep an item on the list even if its grade row or product cannot be found. UNIMED
    // falls back to the product's own unit text when TD_MED has no match. NOVAREF and
    // INSERE_REFERENCIA are not table columns: the casts give them a type and size so the user can
    // fill them in per row, updItem leaves them out, and AtualizaReferencias consumes them.
    Texto(Item, {"SELECT IRC.CODFIL, IRC.SEQUEN, IRC.NUMITE, IRC.FILMAT, IRC.CODMAT, IRC.CODCOR, IRC.CODTAM, IRC.QTDITE,",
                 "       IRC.CODBUS, PRO.DESMAT, PRO.ESPMAT, COALESCE(MED.UNIMED, PRO.UNIDAD) AS UNIMED, PRO.DECIMA,",
                 "       TDV.NOMDIV, TSB.NOMSUB, GRA.ITEDIV AS NOMITDIV, GRA.ITESUB AS NOMITSUB, GRA.REFPRO,",
                 "       CAST(NULL AS VARCHAR(20)) AS NOVAREF, CAST('T' AS VARCHAR(1)) AS INSERE_REFERENCIA",
                 "  FROM ZV_IRC IRC",
                 "  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = IRC.FILMAT AND GRA.CODMAT = IRC.CODMAT",
                 "                      AND GRA.CODCOR = IRC.CODCOR AND GRA.CODTAM = IRC.CODTAM",
                 "  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
                 "  LEFT JOIN TD_MED MED ON PRO.UNIDAD = CAST(MED.CODTAB AS VARCHAR(6))",
                 "  LEFT JOIN TD_GRA TGR ON TGR.CODTAB = PRO.CODGRA",
                 "  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = TGR.CODDIV",
                 "  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = TGR.CODSUB",
                 " WHERE IRC.CODFIL = :CODFIL AND IRC.SEQUEN = :SEQUEN",
                 " ORDER BY IRC.NUMITE"});
    updItem = new TZELVARUpdateSQL(this);
    updItem->setObjectName(QStringLiteral("updItem"));
    updItem->InsertSQL().Add(L("INSERT INTO ZV_IRC (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS)"));
    updItem->InsertSQL().Add(L("VALUES (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :QTDITE, :CODBUS)"));
    updItem->ModifySQL().Add(L("UPDATE ZV_IRC SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, NUMITE = :NUMITE, FILMAT = :FILMAT, "
                               "CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM, QTDITE = :QTDITE, CODBUS = :CODBUS"));
    // Grava renumbers items, so the old number is needed here: an item stored as 3 that becomes 2
    // is updated WHERE NUMITE = 3.
    updItem->ModifySQL().Add(L(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"));
    updItem->DeleteSQL().Add(L("DELETE FROM ZV_IRC WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMITE = :OLD_NUMITE"));
    Item->SetUpdateObject(updItem);

    Fornecedor = NovaConsulta(m_conexao, this, "Fornecedor");
    // TIPPAR is the constant 'F' for every row, so TipoFornecedor answers 'F' whenever a supplier
    // was found.
    Texto(Fornecedor, {"SELECT FORN.FILPAR, FORN.CODPAR, FORN.NOMCLI, FORN.ULTNOM, CAST('F' AS VARCHAR(1)) AS TIPPAR",
                       "  FROM TV_FOR FORN WHERE FORN.FILPAR = :FILPAR AND FORN.CODPAR = :CODPAR"});

    Detalhe = NovaConsulta(m_conexao, this, "Detalhe");
    // The inner join makes a grade row without its product count as not found in LeDetalhe.
    Texto(Detalhe, {"SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, PRO.DESMAT, PRO.ESPMAT,",
                    "       COALESCE(MED.UNIMED, PRO.UNIDAD) AS UNIMED, PRO.DECIMA, TDV.NOMDIV, GRA.ITEDIV AS NOMITDIV,",
                    "       TSB.NOMSUB, GRA.ITESUB AS NOMITSUB, GRA.REFPRO",
                    "  FROM ZV_GRA GRA INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
                    "  LEFT JOIN TD_MED MED ON PRO.UNIDAD = CAST(MED.CODTAB AS VARCHAR(6))",
                    "  LEFT JOIN TD_GRA TGR ON TGR.CODTAB = PRO.CODGRA",
                    "  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = TGR.CODDIV",
                    "  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = TGR.CODSUB",
                    " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM"});

    ItensRelat = NovaConsulta(m_conexao, this, "ItensRelat");
    // Sorted by storage location first, then by item number. The inner joins leave out an item
    // whose grade row or product is missing, although the Item query still shows it.
    Texto(ItensRelat, {"SELECT IRC.NUMITE, IRC.CODBUS, IRC.QTDITE, GRA.LOCALI, PRO.DESMAT, PRO.ESPMAT, PRO.DECIMA,",
                       "       COALESCE(MED.UNIMED, PRO.UNIDAD) AS UNIMED, GRA.ITEDIV, GRA.ITESUB, TDV.NOMDIV, TSB.NOMSUB",
                       "  FROM ZV_IRC IRC",
                       " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IRC.FILMAT AND GRA.CODMAT = IRC.CODMAT",
                       "                      AND GRA.CODCOR = IRC.CODCOR AND GRA.CODTAM = IRC.CODTAM",
                       " INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
                       "  LEFT JOIN TD_MED MED ON PRO.UNIDAD = CAST(MED.CODTAB AS VARCHAR(6))",
                       "  LEFT JOIN TD_GRA TGR ON TGR.CODTAB = PRO.CODGRA",
                       "  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = TGR.CODDIV",
                       "  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = TGR.CODSUB",
                       " WHERE IRC.CODFIL = :CODFIL AND IRC.SEQUEN = :SEQUEN",
                       " ORDER BY GRA.LOCALI, IRC.NUMITE"});
    ItensRelat->AdicionaCampoCalculado(QStringLiteral("LOCALIZACAO"), QMetaType::QString, 60);
    // The mask is taken from m_mascara at the moment a row is calculated, so it has to be loaded
    // before the query opens; AbreRelatorio keeps that order.
    ItensRelat->OnCalcFields = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("LOCALIZACAO"))
            .SetValue(FormataComMascara(q.FieldByName(QStringLiteral("LOCALI")).AsString(), m_mascara));
    };

    Configuracao = NovaConsulta(m_conexao, this, "Configuracao");
    Texto(Configuracao, {"SELECT MASK_LOCALI, RBPATH FROM ZV_CFG"});

    qrDin_REF = NovaConsulta(m_conexao, this, "qrDin_REF");
    // A reference matches either the product's own REFPRO or one of its extra bar codes in ZV_EAN.
    // Both sides are trimmed, so padding does not matter. The same text is bound twice, under two
    // parameter names, and both must be set.
    Texto(qrDin_REF, {"SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB",
                      "  FROM TV_IPR IPR",
                      " WHERE TRIM(IPR.REFPRO) = TRIM(CAST(:REFERENCIA AS VARCHAR(20)))",
                      "    OR EXISTS (SELECT 1 FROM ZV_EAN EAN WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT",
                      "                  AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM",
                      "                  AND TRIM(EAN.CODEAN) = TRIM(CAST(:REFERENCIA2 AS VARCHAR(20))))"});

    qrDin_BuscaVazia = new TVirtualTable(this);
    qrDin_BuscaVazia->Name = QStringLiteral("qrDin_BuscaVazia");
    TZField& filial = qrDin_BuscaVazia->AdicionaCampo(QStringLiteral("CODFIL"), QMetaType::QString, 3);
    filial.DisplayLabel = QStringLiteral("Filial");
    TZField& pedido = qrDin_BuscaVazia->AdicionaCampo(QStringLiteral("NUMPED"), QMetaType::QString, 8);
    pedido.DisplayLabel = QStringLiteral("Pedido");

    qrDin_BuscaPedidos = NovaConsulta(m_conexao, this, "qrDin_BuscaPedidos");
    // General-purpose query for Filiais, AtualizaReferencias and Grava. Each of them sets its own
    // text and closes it when done.
    m_consulta = NovaConsulta(m_conexao, this, "consulta");
}

TdmRecProduto::~TdmRecProduto() = default;

// Brings a dataset to the closed state and drops unsaved work on the way: first the row being
// edited, then the cached changes, then the rows. The opening methods call it before they change
// the SQL or the parameters, so anything not yet saved is lost at that point. A closed dataset is
// left as it is.
void TdmRecProduto::Descarta(TZQuery* q)
{
    if (!q->Active())
        return;
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    if (q->CachedUpdates)
        q->CancelUpdates();
    q->Close();
}

// Opens the header with its fields but no rows, ready for an insert. The condition 1 = 0
// guarantees the empty result whatever the table holds.
void TdmRecProduto::AbreRecepcaoVazia()
{
    Descarta(qrDin_Recepcao);
    qrDin_Recepcao->SQL().Clear();
    qrDin_Recepcao->SQL().Add(QStringLiteral("SELECT ") + L(kColunasRecepcao) + QStringLiteral(" FROM ZV_RCP"));
    qrDin_Recepcao->SQL().Add(QStringLiteral(" WHERE FILFOR IS NULL AND CODFOR IS NULL AND CODSER IS NULL AND NUMNOT IS NULL"
                                             " AND 1 = 0"));
    qrDin_Recepcao->Open();
}

// Looks a receipt up by its note: supplier, series, subseries and number. An empty result means
// the note has not been received yet, and the dataset is then open and ready for an insert.
void TdmRecProduto::AbreRecepcao(const QString& filfor, const QString& codfor, const QString& codser,
                                 const QString& subser, const QString& numnot)
{
    Descarta(qrDin_Recepcao);
    qrDin_Recepcao->SQL().Clear();
    qrDin_Recepcao->SQL().Add(QStringLiteral("SELECT ") + L(kColunasRecepcao) + QStringLiteral(" FROM ZV_RCP"));
    qrDin_Recepcao->SQL().Add(QStringLiteral(" WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND CODSER = :CODSER"
                                             " AND NUMNOT = :NUMNOT"));
    // A blank subseries is searched as NULL, since SUBSER = NULL would match no row in SQL. Grava
    // repeats this rule when it reads the receipt back, so the two must change together.
    qrDin_Recepcao->SQL().Add(subser.trimmed().isEmpty() ? QStringLiteral(" AND SUBSER IS NULL")
                                                         : QStringLiteral(" AND SUBSER = :SUBSER"));
    qrDin_Recepcao->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    qrDin_Recepcao->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    // The series is trimmed and put in upper case, so " a1 " searches for "A1"; the other keys are
    // compared as given.
    qrDin_Recepcao->ParamByName(QStringLiteral("CODSER")).SetAsString(codser.trimmed().toUpper());
    qrDin_Recepcao->ParamByName(QStringLiteral("NUMNOT")).SetAsString(numnot);
    // The parameter exists just when the clause above put it in the text, hence the same test
    // again.
    if (!subser.trimmed().isEmpty())
        qrDin_Recepcao->ParamByName(QStringLiteral("SUBSER")).SetAsString(subser);
    qrDin_Recepcao->Open();
}

// Loads the items of a receipt and then the print query for the same key, so the two stay on the
// same receipt. Unsaved item changes of the previous receipt are discarded.
void TdmRecProduto::AbreItens(const QString& codfil, const QString& sequen)
{
    Descarta(Item);
    Item->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    Item->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    Item->Open();
    // New rows keep the old reference as an extra bar code unless told otherwise.
    Item->FieldByName(QStringLiteral("INSERE_REFERENCIA")).DefaultValue = QStringLiteral("T");
    AbreRelatorio(codfil, sequen);
}

// The report rows come from the database, not from the Item cache, so edits show up in print once
// they are saved and this is called again.
void TdmRecProduto::AbreRelatorio(const QString& codfil, const QString& sequen)
{
    MascaraLocalizacao();
    ItensRelat->Close();
    ItensRelat->ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    ItensRelat->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
    ItensRelat->Open();
}

QString TdmRecProduto::MascaraLocalizacao()
{
    // The print menu may have opened the configuration first.
    if (!Configuracao->Active())
        Configuracao->Open();
    // Without a configuration row the mask is empty. The query stays open, so later calls read the
    // row already loaded.
    m_mascara = Configuracao->IsEmpty() ? QString() : Campo(Configuracao, "MASK_LOCALI");
    return m_mascara;
}

// Leaves the supplier's row open on purpose: TipoFornecedor reads it afterwards.
bool TdmRecProduto::LeFornecedor(const QString& filfor, const QString& codfor)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILPAR")).SetAsString(filfor);
    Fornecedor->ParamByName(QStringLiteral("CODPAR")).SetAsString(codfor);
    Fornecedor->Open();
    return !Fornecedor->IsEmpty();
}

// Empty when no supplier was read yet or the last one was not found.
QString TdmRecProduto::TipoFornecedor() const
{
    return Fornecedor->Active() && !Fornecedor->IsEmpty() ? Fornecedor->FieldByName(QStringLiteral("TIPPAR")).AsString()
                                                          : QString();
}

// Fills d from the grade row with this four-part key. When there is none it returns false and d
// keeps whatever it held, so the caller must test the result before using it.
bool TdmRecProduto::LeDetalhe(const QString& filmat, const QString& codmat, int codcor, int codtam, TDetalheGrade& d)
{
    Detalhe->Close();
    Detalhe->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    Detalhe->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    Detalhe->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
    Detalhe->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
    Detalhe->Open();
    if (Detalhe->IsEmpty())
        return false;
    d.FILMAT = Campo(Detalhe, "FILMAT");
    d.CODMAT = Campo(Detalhe, "CODMAT");
    d.CODCOR = int(Detalhe->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    d.CODTAM = int(Detalhe->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    d.DESMAT = Campo(Detalhe, "DESMAT");
    d.ESPMAT = Campo(Detalhe, "ESPMAT");
    d.UNIMED = Campo(Detalhe, "UNIMED");
    d.DECIMA = Campo(Detalhe, "DECIMA");
    d.NOMDIV = Campo(Detalhe, "NOMDIV");
    d.NOMITDIV = Campo(Detalhe, "NOMITDIV");
    d.NOMSUB = Campo(Detalhe, "NOMSUB");
    d.NOMITSUB = Campo(Detalhe, "NOMITSUB");
    d.REFPRO = Campo(Detalhe, "REFPRO");
    return true;
}

QList<QPair<QString, QString>> TdmRecProduto::Filiais()
{
    QList<QPair<QString, QString>> lista;
    TZQuery* q = m_consulta;
    q->Close();
    Texto(q, {"SELECT CODFIL, NOMFIL FROM TD_FIL ORDER BY CODFIL"});
    q->Open();
    // Each pair is the text to show and the branch code: code 001 with the name "CENTRO  " gives
    // "001 (CENTRO)" and "001".
    for (q->First(); !q->Eof(); q->Next())
        lista << qMakePair(Campo(q, "CODFIL") + QStringLiteral(" (") + Campo(q, "NOMFIL").trimmed() + QLatin1Char(')'),
                           Campo(q, "CODFIL"));
    q->Close();
    return lista;
}

// Describes the product that already holds a reference, or returns an empty text when none does.
// If several match, the first row counts, and the query sets no order among them.
QString TdmRecProduto::ProdutoComReferencia(const QString& referencia)
{
    qrDin_REF->Close();
    qrDin_REF->ParamByName(QStringLiteral("REFERENCIA")).SetAsString(referencia.trimmed());
    qrDin_REF->ParamByName(QStringLiteral("REFERENCIA2")).SetAsString(referencia.trimmed());
    qrDin_REF->Open();
    QString texto;
    if (!qrDin_REF->IsEmpty())
        texto = TextoProdutoReferencia(
            Campo(qrDin_REF, "DESMAT"), qrDin_REF->FieldByName(QStringLiteral("ESPMAT")).IsNull(), Campo(qrDin_REF, "ESPMAT"),
            int(qrDin_REF->FieldByName(QStringLiteral("CODCOR")).AsInteger()), Campo(qrDin_REF, "ITEDIV"),
            int(qrDin_REF->FieldByName(QStringLiteral("CODTAM")).AsInteger()), Campo(qrDin_REF, "ITESUB"),
            Campo(qrDin_REF, "FILMAT"), Campo(qrDin_REF, "CODMAT"));
    qrDin_REF->Close();
    return texto;
}

// The new references of the items, in list order: the grade item takes the reference (a
// reference another item holds is refused with that product's name), its labels are due
// again, and the old reference is kept as an extra bar code by the first item of each pair.
void TdmRecProduto::AtualizaReferencias()
{
    // The rows are copied out before any statement runs, so the updates below do not depend on the
    // position of Item. The entries of novas, itens and guarda share one index.
    struct Nova {
        int numite;
        QString nova, antiga, filmat, codmat, insere;
        int codcor, codtam;
    };
    QVector<Nova> novas;
    QVector<TItemRecepcao> itens;
    for (Item->First(); !Item->Eof(); Item->Next()) {
        // An item without a new reference enters neither list, so k counts the changed items and
        // not the rows of the receipt; numite is kept for the error message.
        const QString nova = Campo(Item, "NOVAREF").trimmed();
        if (nova.isEmpty())
            continue;
        // The values follow the order in which Nova declares its fields. Five of them in a row are
        // strings, so two swapped by mistake would still compile.
        novas.append({int(Item->FieldByName(QStringLiteral("NUMITE")).AsInteger()), nova, Campo(Item, "REFPRO"),
                      Campo(Item, "FILMAT"), Campo(Item, "CODMAT"), Campo(Item, "INSERE_REFERENCIA").trimmed(),
                      int(Item->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                      int(Item->FieldByName(QStringLiteral("CODTAM")).AsInteger())});
        TItemRecepcao i;
        i.novaReferencia = nova;
        i.referencia = novas.last().antiga;
        itens << i;
    }
    const QVector<bool> guarda = GuardaReferenciaAntigaRecepcao(itens);
    TZQuery* q = m_consulta;
    for (int k = 0; k < novas.size(); ++k) {
        const Nova& n = novas[k];
        // Binds the grade key shared by the UPDATE and the INSERT. The statement text must already
        // be set, since the parameters come from it.
        const auto chave = [&](TZQuery* c) {
            c->ParamByName(QStringLiteral("FILMAT")).SetAsString(n.filmat);
            c->ParamByName(QStringLiteral("CODMAT")).SetAsString(n.codmat);
            c->ParamByName(QStringLiteral("CODCOR")).SetAsInteger(n.codcor);
            c->ParamByName(QStringLiteral("CODTAM")).SetAsInteger(n.codtam);
        };
        QString falha;
        std::exception_ptr original;
        // Run as a tolerated step because a duplicate reference is an expected failure: the
        // transaction must stay usable so the product holding the reference can be looked up for
        // the message.
        const bool ok = ExecutaPassoTolerado(
            m_conexao,
            [&] {
                q->Close();
                Texto(q, {"UPDATE ZV_GRA SET REFPRO = :REFPRO",
                          " WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"});
                q->ParamByName(QStringLiteral("REFPRO")).SetAsString(n.nova);
                chave(q);
                q->ExecSQL();
            },
            [&](const Exception& e) {
                falha = e.Message();
                // Message and exception are both kept, since the decision on how to report the
                // failure is made after the handler has returned.
                original = std::current_exception(); // called from inside the handler
            });
        // The constraint name in the server's text tells a duplicate reference from other errors.
        // Renaming that constraint in the database would turn the friendly message below into the
        // raw one.
        if (!ok) {
            // Any other error goes on as the server raised it (its code kept).
            if (!falha.contains(QStringLiteral("AK_GRA_REFPRO"), Qt::CaseInsensitive)) {
                if (original)
                    std::rethrow_exception(original);
                throw EDatabaseError(falha, QString());
            }
            // The savepoint undid the failed statement: the transaction answers again.
            q->Close();
            Texto(q, {"SELECT NOMPRO FROM TV_IPR WHERE REFPRO = :REFPRO"});
            q->ParamByName(QStringLiteral("REFPRO")).SetAsString(n.nova);
            q->Open();
            // The refusal is raised even if the view does not return the product; the name is then
            // blank. The exception leaves Grava before its commit.
            const QString nompro = q->IsEmpty() ? QString() : Campo(q, "NOMPRO");
            q->Close();
            throw Exception(QStringLiteral("No item nº") + QString::number(n.numite) + QStringLiteral(" a referência ")
                            + n.nova + QStringLiteral(" já é utilizada pelo produto: ") + QStringLiteral("\r\n") + nompro);
        }
        q->Close();
        // The flag belongs to the product, so changing one grade item marks the whole product, not
        // a single CODCOR and CODTAM.
        Texto(q, {"UPDATE ZV_PRO SET ETIQUE = 0 WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"});
        q->ParamByName(QStringLiteral("FILMAT")).SetAsString(n.filmat);
        q->ParamByName(QStringLiteral("CODMAT")).SetAsString(n.codmat);
        q->ExecSQL();
        // The old reference is kept if it really changed, the row asks for it with 'T', and no
        // earlier item has already done so. With old "A10  " and new "A10" the trimmed texts are
        // equal and nothing is inserted, although the two updates above have run.
        if (n.nova != n.antiga.trimmed() && n.insere == QLatin1String("T") && guarda[k]) {
            q->Close();
            Texto(q, {"INSERT INTO ZV_EAN (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM, USOEAN)",
                      "VALUES (:CODEAN, :FILMAT, :CODMAT, :CODCOR, :CODTAM, 0)"});
            q->ParamByName(QStringLiteral("CODEAN")).SetAsString(n.antiga);
            chave(q);
            q->ExecSQL();
        }
    }
    q->Close();
}

// Saves the receipt as a unit. The key reaches m_codfil and m_sequen after the commit, and both
// are cleared at the start, so after a failure they are empty instead of showing the previous
// receipt.
void TdmRecProduto::Grava()
{
    m_codfil.clear();
    m_sequen.clear();
    QString codfil, sequen;
    {
        TTransacaoEscopo t(*m_conexao);
        AtualizaReferencias();
        // The header goes before the items because they need its CODFIL and SEQUEN, which a new
        // receipt does not have until this point.
        qrDin_Recepcao->ApplyUpdates();
        // The receipt read again by its note: a new one brings the number the database gave it.
        TZQuery* q = m_consulta;
        q->Close();
        q->SQL().Clear();
        q->SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN FROM ZV_RCP WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR"
                                    " AND CODSER = :CODSER AND NUMNOT = :NUMNOT"));
        const QString subser = Campo(qrDin_Recepcao, "SUBSER");
        q->SQL().Add(subser.trimmed().isEmpty() ? QStringLiteral(" AND SUBSER IS NULL") : QStringLiteral(" AND SUBSER = :SUBSER"));
        for (const char* c : {"FILFOR", "CODFOR", "CODSER", "NUMNOT"})
            q->ParamByName(QString::fromLatin1(c)).SetAsString(Campo(qrDin_Recepcao, c));
        if (!subser.trimmed().isEmpty())
            q->ParamByName(QStringLiteral("SUBSER")).SetAsString(subser);
        q->Open();
        // Without the key the items could not be attached, so the save stops here, before the
        // commit.
        if (q->IsEmpty())
            throw Exception(QStringLiteral("Recepção não encontrada após a gravação."));
        codfil = Campo(q, "CODFIL");
        sequen = Campo(q, "SEQUEN");
        q->Close();
        // Every item belongs to the receipt and is numbered 1, 2, 3 ... in list order.
        int n = 0;
        Item->DisableControls();
        try {
            for (Item->First(); !Item->Eof(); Item->Next()) {
                ++n;
                // Just the rows whose key really changes are edited; the others are not marked as
                // modified and cause no needless UPDATE.
                const bool muda = Campo(Item, "CODFIL") != codfil || Campo(Item, "SEQUEN") != sequen
                                  || Item->FieldByName(QStringLiteral("NUMITE")).AsInteger() != n;
                if (!muda)
                    continue;
                Item->Edit();
                Item->FieldByName(QStringLiteral("CODFIL")).SetAsString(codfil);
                Item->FieldByName(QStringLiteral("SEQUEN")).SetAsString(sequen);
                Item->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(n);
                Item->Post();
            }
        } catch (...) {
            // The controls must come back on the error path too, or the screen would stay frozen
            // after a failed save.
            Item->EnableControls();
            throw;
        }
        Item->EnableControls();
        // Deleted rows first, then the changed ones, then the new ones.
        const std::pair<int, int> passos[] = {{rtDeleted, ukDelete}, {rtModified, ukModify}, {rtInserted, ukInsert}};
        for (const auto& [tipo, comando] : passos) {
            // Built anew in each pass, so the walk covers one record state at a time and the
            // callback can ignore the status it receives.
            TTiposRegistro so(*Item, tipo);
            Item->PercorreRegistros([&](TZUpdateStatus) { Item->AplicaRegistroPercorrido(comando); });
        }
        t.Commit();
    }
    // The caches are confirmed after the database commit. If a step above fails, this is not
    // reached and the changes are not written off as saved.
    qrDin_Recepcao->CommitUpdates();
    Item->CommitUpdates();
    m_codfil = codfil;
    m_sequen = sequen;
}

// Removes the receipt with its items in one transaction, items first so that no item row is left
// pointing to a deleted header.
void TdmRecProduto::Exclui()
{
    {
        TTransacaoEscopo t(*m_conexao);
        Item->DisableControls();
        // The current row disappears with each delete, so the loop goes back to the first one
        // until the list is empty. The deletes are cached and sent by ApplyUpdates below.
        while (!Item->IsEmpty()) {
            Item->First();
            Item->Delete();
        }
        Item->EnableControls();
        Item->ApplyUpdates();
        // An open edit is abandoned first, so that the delete works on the row as it stood before
        // it.
        if (qrDin_Recepcao->State() == TZDataSetState::dsEdit || qrDin_Recepcao->State() == TZDataSetState::dsInsert)
            qrDin_Recepcao->Cancel();
        // A header that exists just in the cache has no database row, so there is nothing to
        // delete for it.
        if (!qrDin_Recepcao->IsEmpty() && qrDin_Recepcao->UpdateStatus() != TZUpdateStatus::usInserted) {
            qrDin_Recepcao->Delete();
            qrDin_Recepcao->ApplyUpdates();
        }
        t.Commit();
    }
    Item->CommitUpdates();
    qrDin_Recepcao->CommitUpdates();
}

// Every call starts with an empty list; rows left from an earlier search are cleared while the
// table is still open.
void TdmRecProduto::AbreListaPedidos()
{
    if (qrDin_BuscaVazia->Active()) {
        qrDin_BuscaVazia->Clear();
        qrDin_BuscaVazia->Close();
    }
    qrDin_BuscaVazia->Open();
}

int TdmRecProduto::BuscaPedidos(const QString& filfor, const QString& codfor, bool todos, bool autorizados,
                                const QStringList& chaves)
{
    TZQuery* q = qrDin_BuscaPedidos;
    q->Close();
    Texto(q, {"SELECT IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.QTDENT, PRO.DESMAT, PRO.ESPMAT, TDV.NOMDIV,",
              "       GRA.ITEDIV, TSB.NOMSUB, GRA.ITESUB, GRA.REFPRO, PRO.DECIMA,",
              "       COALESCE(MED.UNIMED, PRO.UNIDAD) AS MEDUNI, IPE.NUMITE, IPE.CODBUS",
              "  FROM ZV_IPE IPE",
              " INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED",
              " INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT",
              "                      AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM",
              " INNER JOIN ZV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT",
              "  LEFT JOIN TD_MED MED ON PRO.UNIDAD = CAST(MED.CODTAB AS VARCHAR(6))",
              "  LEFT JOIN TD_GRA TGR ON TGR.CODTAB = PRO.CODGRA",
              "  LEFT JOIN TD_DIV TDV ON TDV.CODTAB = TGR.CODDIV",
              "  LEFT JOIN TD_SUB TSB ON TSB.CODTAB = TGR.CODSUB",
              " WHERE PED.FILFOR = :FILFOR AND PED.CODFOR = :CODFOR"});
    // The narrow filter takes one state for the item and one for its order; the wide one also
    // admits 'E' in either of them, independently.
    q->SQL().Add(autorizados ? QStringLiteral("   AND IPE.FLGEST = 'A' AND PED.FLGEST = '2'")
                             : QStringLiteral("   AND IPE.FLGEST IN ('A', 'E') AND PED.FLGEST IN ('2', 'E')"));
    if (!todos) {
        // The typed keys go in as bound values.
        QStringList marcas;
        // One parameter per key: three keys give IN (:CHAVE0, :CHAVE1, :CHAVE2). The keys are
        // branch and order number joined without a separator, so they must carry the same padding
        // as the columns.
        for (int k = 0; k < chaves.size(); ++k)
            marcas << QStringLiteral(":CHAVE%1").arg(k);
        // With no keys the clause becomes IN (NULL), which matches no row; an empty IN () would
        // not be valid SQL.
        if (marcas.isEmpty())
            marcas << QStringLiteral("NULL");
        q->SQL().Add(QStringLiteral("   AND PED.CODFIL || PED.NUMPED IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // Bound after the clause is added, because the parameters do not exist before the text
        // names them.
        for (int k = 0; k < chaves.size(); ++k)
            q->ParamByName(QStringLiteral("CHAVE%1").arg(k)).SetAsString(chaves[k]);
    }
    q->SQL().Add(QStringLiteral(" ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.NUMITE"));
    q->ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q->ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor);
    q->Open();
    return q->RecordCount();
}
