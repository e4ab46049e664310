// TdmProduto: the write of a product (GravaProduto) and the services around it.
#include "ZVDCDPRO.h"

#include "ZVUConcorrencia.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QSet>

namespace {

// The statements of a personalised table (TP_PRO, TP_GRA) follow the columns the dataset
// read, so every column a site added is written. Values are bound; an empty text is
// written as one blank, as the suite's readers of these tables expect.
class TAtualizacaoPersonalizada : public TZELVARUpdateSQL {
public:
    using TZELVARUpdateSQL::TZELVARUpdateSQL;
    // Rebuilds the statements from the columns the dataset has now, in upper case. It must run
    // before the rows are applied, which is why GravaCabecalhoProduto and GravaDemais call it
    // right before Escreve.
    void PreencheUpdate(TZQuery& ds, const QString& tabela, const QStringList& chaves)
    {
        QStringList colunas;
        for (const QString& c : ds.NomesCamposDados())
            colunas << c.toUpper();
        GeraComandos(tabela, chaves, colunas);
    }
    // The base class binds all the values first; this pass then replaces the empty texts, so the
    // order of the two matters. A delete writes no values and needs no replacement.
    void PreencheParametros(int kind, bool postgreSQL) override
    {
        TZELVARUpdateSQL::PreencheParametros(kind, postgreSQL);
        TZQuery* ds = DataSet();
        if (!ds || kind == ukDelete)
            return;
        TZQuery& q = Query(kind);
        for (const QString& nome : q.ParamNames()) {
            // The OLD_ parameters carry the values as read and serve to find the stored row.
            // Putting a blank in them would make the statement look for another key.
            if (nome.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
                continue;
            // Parameters that match no column, and columns that are not text, keep what the base
            // class bound, so an empty number is not turned into a blank.
            const int i = ds->IndiceCampo(nome);
            if (i < 0 || ds->Fields(i).DataType() != QMetaType::QString)
                continue;
            const QVariant v = ds->ValorAtual(i);
            if (v.isNull() || v.toString().isEmpty())
                q.ParamByName(nome).SetValue(QStringLiteral(" "));
        }
    }
};

// Lifts the read-only protection of every column of a dataset while alive.
class Desprotege {
public:
    explicit Desprotege(TZQuery* q) : m_q(q)
    {
        // The flags are kept by column position, so the columns must stay the same while this
        // object lives. The destructor stops at the shorter of the two counts.
        for (int i = 0; i < q->FieldCount(); ++i) {
            m_protegidos << q->Fields(i).ReadOnly;
            q->Fields(i).ReadOnly = false;
        }
    }
    ~Desprotege()
    {
        for (int i = 0; i < m_q->FieldCount() && i < m_protegidos.size(); ++i)
            m_q->Fields(i).ReadOnly = m_protegidos[i];
    }

private:
    TZQuery* m_q;
    QVector<bool> m_protegidos;
};

// Shows every row of a dataset while alive (filter off, controls disabled); the filter,
// the controls and the current row come back when it goes, also after a failure.
class SemFiltro {
public:
    explicit SemFiltro(TZQuery* q) : m_q(q), m_filtrado(q->Filtered())
    {
        // The mark is taken before the filter goes off, so it points to the row that was current
        // in the filtered view.
        m_q->DisableControls();
        m_marca = m_q->GetBookmark();
        if (m_filtrado)
            m_q->SetFiltered(false);
    }
    ~SemFiltro()
    {
        // This destructor may run while another exception is unwinding, and one leaving it would
        // end the program, so failures are swallowed here.
        try {
            // An edit left open by a failure is dropped before the filter and the position are
            // touched.
            if (m_q->Active() && m_q->State() != TZDataSetState::dsBrowse)
                m_q->Cancel();
            if (m_filtrado && m_q->Active())
                m_q->SetFiltered(true);
            // The marked row may have been deleted during the walk, so the mark is checked before
            // the jump, which comes after the filter is back.
            if (m_q->Active() && m_q->BookmarkValid(m_marca))
                m_q->GotoBookmark(m_marca);
        } catch (...) {
        }
        // Stays outside the try so that it always pairs with the DisableControls of the
        // constructor.
        m_q->EnableControls();
    }

private:
    TZQuery* m_q;
    bool m_filtrado;
    TZBookmark m_marca;
};

// A column the dataset does not have counts as empty, the same as a null or a text of blanks, so
// callers need not check that it exists.
bool Vazio(TZQuery* q, const char* coluna)
{
    TZField* f = q->FindField(QString::fromLatin1(coluna));
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

// Deletes the rows `apagar` picks (walking every row unfiltered).
void ApagaLinhas(TZQuery* q, const std::function<bool()>& apagar)
{
    // Delete already leaves the cursor on the following row, so Next runs only for a row that
    // stays. With rows A, B, C and B deleted, the cursor is on C; a Next there would skip it
    // unchecked.
    q->First();
    while (!q->Eof()) {
        if (apagar())
            q->Delete();
        else
            q->Next();
    }
}

// Writes the pending rows of the kinds given, each with its own statement.
void Escreve(TZQuery* q, int tipos, const std::function<bool()>& filtro = nullptr)
{
    // A closed dataset is passed over, so callers may hand over one that was never opened.
    if (!q->Active())
        return;
    // Limits the walk to the kinds in tipos until this function returns. Passing rtInserted |
    // rtModified leaves deleted rows pending for another call, which is how the save splits one
    // dataset between its steps.
    TTiposRegistro so(*q, tipos);
    q->PercorreRegistros([&](TZUpdateStatus s) {
        if (filtro && !filtro())
            return;
        // The row's own status picks the statement, so one call can mix inserts, updates and
        // deletes.
        switch (s) {
        case TZUpdateStatus::usInserted:
            q->AplicaRegistroPercorrido(ukInsert);
            break;
        case TZUpdateStatus::usModified:
            q->AplicaRegistroPercorrido(ukModify);
            break;
        case TZUpdateStatus::usDeleted:
            q->AplicaRegistroPercorrido(ukDelete);
            break;
        default:
            break;
        }
    });
}

// The grade item a row belongs to, within the product being saved.
QString chaveCorTamanho(TZQuery* q)
{
    // The separator keeps different pairs apart: colour 1 with size 23 gives "1|23", colour 12
    // with size 3 gives "12|3".
    return q->FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() + QLatin1Char('|')
           + q->FieldByName(QStringLiteral("CODTAM")).AsString().trimmed();
}

} // namespace

// GravaCabecalhoProduto and GravaDemais cast UpdateProdutoTP and UpdateGradeTP to this class with
// static_cast, which checks nothing, so those two objects must be created through this function.
TZELVARUpdateSQL* CriaAtualizacaoPersonalizada(QObject* dono) { return new TAtualizacaoPersonalizada(dono); }

// COUNT returns a row even for a product without lots, so N is read directly. The two counts below
// work the same way on their tables.
int TdmProduto::ContaLotes(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_LOT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return int(q.FieldByName(QStringLiteral("N")).AsInteger());
}

int TdmProduto::ContaContratos(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_CTT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return int(q.FieldByName(QStringLiteral("N")).AsInteger());
}

int TdmProduto::ContaItensContrato(const QString& filmat, const QString& codmat)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_ICT WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.Open();
    return int(q.FieldByName(QStringLiteral("N")).AsInteger());
}

// Gives the rate as a number, "7,5%" becoming 7.5. A null code, a code without a row and a text
// that is not a number all give 0, so the caller cannot tell these from a true zero rate.
double TdmProduto::AliquotaICM(const QVariant& codigo)
{
    if (!codigo.isValid() || codigo.isNull())
        return 0;
    // qrUsoGeral is shared by several methods, so each use closes it and clears its SQL first. The
    // text is copied out before the query is closed again.
    TZQuery* q = qrUsoGeral;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT RESICM FROM TD_ICM WHERE CODTAB = :CODTAB"));
    q->ParamByName(QStringLiteral("CODTAB")).SetValue(codigo);
    q->Open();
    // The rate is kept as text ("18%", "7,5%").
    QString texto = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("RESICM")).AsString();
    q->Close();
    texto.remove(QLatin1Char('%'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto.trimmed().toDouble();
}

// Works like AliquotaICM on TD_IPI, except that a code made only of blanks also gives 0 without
// running a query.
double TdmProduto::AliquotaIPI(const QVariant& codigo)
{
    if (!codigo.isValid() || codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return 0;
    TZQuery* q = qrUsoGeral;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT RESIPI FROM TD_IPI WHERE CODTAB = :CODTAB"));
    q->ParamByName(QStringLiteral("CODTAB")).SetValue(codigo);
    q->Open();
    // The rate is kept as text ("5%", "7,5%").
    QString texto = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("RESIPI")).AsString();
    q->Close();
    texto.remove(QLatin1Char('%'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto.trimmed().toDouble();
}

// Falls back to the trimmed code when ZV_DOM has no description for it, so the caller always has
// something to show; only an empty situation gives an empty text.
QString TdmProduto::TextoSituacaoIPI(const QVariant& situacao)
{
    const QString codigo = situacao.toString().trimmed();
    if (codigo.isEmpty())
        return codigo;
    TZQuery* q = qrUsoGeral;
    q->Close();
    q->SQL().Clear();
    // MIN makes the query return exactly one row: null when no row matches, which ends in the
    // fallback below, and a single text when several do.
    q->SQL().Add(QStringLiteral("SELECT MIN(DESDOM) AS DESDOM FROM ZV_DOM"));
    q->SQL().Add(QStringLiteral(" WHERE CODARQ = 'PRO' AND NOMCPO = 'SITIPI' AND TRIM(CODCHR) = :CODCHR"));
    q->ParamByName(QStringLiteral("CODCHR")).SetAsString(codigo);
    q->Open();
    const QString texto = q->FieldByName(QStringLiteral("DESDOM")).AsString();
    q->Close();
    return texto.isEmpty() ? codigo : texto;
}

// Clears both results first, so a false return never leaves values from an earlier grade. On
// success qr_CodigoSaldo stays open until the next call closes it.
bool TdmProduto::LeSubdivisaoSaldo(const QVariant& codgra, QVariant& codigoSaldo, QString& nomeSaldo)
{
    codigoSaldo = QVariant();
    nomeSaldo.clear();
    qr_CodigoSaldo->Close();
    if (!codgra.isValid() || codgra.isNull() || codgra.toString().trimmed().isEmpty())
        return false;
    qr_CodigoSaldo->ParamByName(QStringLiteral("CODTAB")).SetValue(codgra);
    qr_CodigoSaldo->Open();
    if (qr_CodigoSaldo->IsEmpty() || qr_CodigoSaldo->FieldByName(QStringLiteral("CODSAL")).IsNull())
        return false;
    codigoSaldo = qr_CodigoSaldo->FieldByName(QStringLiteral("CODSAL")).Value();
    nomeSaldo = qr_CodigoSaldo->FieldByName(QStringLiteral("NOMSAL")).AsString();
    // A balance subdivision without a name is shown by its code.
    if (nomeSaldo.trimmed().isEmpty())
        nomeSaldo = codigoSaldo.toString();
    return true;
}

// Looks for the current product as a component (FILITE, CODITE) and reads CONTRA from the product
// that owns the kit, not from the component itself.
bool TdmProduto::ProdutoKitContrato()
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_KIT KIT"));
    q.SQL().Add(QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = KIT.FILMAT AND PRO.CODMAT = KIT.CODMAT"));
    q.SQL().Add(QStringLiteral(" WHERE KIT.FILITE = :FILMAT AND KIT.CODITE = :CODMAT AND PRO.CONTRA = 'T'"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(m_filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(m_codmat);
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

// The item's key is found through its ZV_GRA row by SEQUEN, so this must run while that row still
// exists; ApagaItensGrade calls it just before deleting the item. The '|' keeps colour 1 with size
// 23 from matching colour 12 with size 3.
void TdmProduto::ApagaPrecosItemGrade(const QString& filmat, const QVariant& sequen)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("DELETE FROM ZV_PRE"));
    q.SQL().Add(QStringLiteral(" WHERE FILMAT || CODMAT || CODCOR || '|' || CODTAM IN"));
    q.SQL().Add(QStringLiteral("       (SELECT GRA.FILMAT || GRA.CODMAT || GRA.CODCOR || '|' || GRA.CODTAM FROM ZV_GRA GRA"));
    q.SQL().Add(QStringLiteral("         WHERE GRA.FILMAT = :FILMAT AND GRA.SEQUEN = :SEQUEN)"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    q.ExecSQL();
}

// Writes the IPI and ICM percentages of the current RefCompra row to the supplier row in ZV_PXF:
// an update when the key is there, otherwise an insert with TIPFOR 'F'. The caller must have
// placed RefCompra on the right row.
void TdmProduto::SalvaIPIICM()
{
    TZQuery* q = qrDin_ExecIPIICM;
    TZQuery* ref = RefCompra;
    const QStringList chave{"FILFOR", "CODFOR", "FILMAT", "CODMAT", "CODCOR", "CODTAM"};
    // Called once for the count and again for the write, because the statement is replaced in
    // between and its parameters have to be filled anew.
    const auto chaves = [&] {
        for (const QString& c : chave)
            q->ParamByName(c).SetValue(ref->FieldByName(c).Value());
    };
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM ZV_PXF WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR"));
    q->SQL().Add(QStringLiteral("   AND FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"));
    chaves();
    q->Open();
    const bool existe = q->FieldByName(QStringLiteral("N")).AsInteger() > 0;
    q->Close();
    q->SQL().Clear();
    if (existe) {
        q->SQL().Add(QStringLiteral(" UPDATE ZV_PXF SET  PERIPI = :PERIPI, PERICM = :PERICM"));
        q->SQL().Add(QStringLiteral("  WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT AND CODMAT = :CODMAT"));
        q->SQL().Add(QStringLiteral("    AND CODCOR = :CODCOR AND CODTAM = :CODTAM"));
    } else {
        q->SQL().Add(QStringLiteral(" INSERT INTO ZV_PXF (FILFOR, CODFOR, TIPFOR, FILMAT, CODMAT, CODCOR, CODTAM, PERIPI, PERICM) VALUES ( "));
        q->SQL().Add(QStringLiteral(" :FILFOR, :CODFOR, 'F', :FILMAT, :CODMAT, :CODCOR, :CODTAM, :PERIPI, :PERICM)"));
    }
    chaves();
    q->ParamByName(QStringLiteral("PERIPI")).SetValue(ref->FieldByName(QStringLiteral("PERIPI")).Value());
    q->ParamByName(QStringLiteral("PERICM")).SetValue(ref->FieldByName(QStringLiteral("PERICM")).Value());
    q->ExecSQL();
}

namespace {
// The stored keys of the rows the save will change or remove.
QList<QVariantList> ChavesGravadas(TZQuery* q, const QStringList& colunas)
{
    // Uses the values as read because the database still holds the row under its old key: an item
    // moved from colour 1 to colour 2 is locked as colour 1. New rows have no stored key and are
    // left out.
    QList<QVariantList> chaves;
    TTiposRegistro so(*q, rtModified | rtDeleted);
    q->PercorreRegistros([&](TZUpdateStatus) {
        QVariantList chave;
        for (const QString& c : colunas)
            chave << q->FieldByName(c).OldValue();
        chaves << chave;
    });
    return chaves;
}

// Purchases, orders and stock entries of other users lock grade items and balances in key
// order: the product's save locks the ones it will write in that same order first, so that
// the two wait for each other instead of deadlocking.
void TravaItensESaldos(TZConnection& conexao, TZQuery* grade, TZQuery* estoque)
{
    // The grade items are locked before the balances, and both lists keep this column order;
    // changing either would break the common order the locking relies on. A null dataset is
    // skipped.
    const QStringList item{QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")};
    if (grade)
        TravaLinhasEmOrdem(conexao, QStringLiteral("ZV_GRA"), item, ChavesGravadas(grade, item));
    if (estoque) {
        // A balance key is the item key with the branch in front and CODMUL at the end.
        const QStringList saldo = QStringList{QStringLiteral("CODFIL")} + item + QStringList{QStringLiteral("CODMUL")};
        TravaLinhasEmOrdem(conexao, QStringLiteral("ZV_SAL"), saldo, ChavesGravadas(estoque, saldo));
    }
}

// The key of a grade item, as read (antiga) or as it stands.
QString chaveItem(TZQuery* q, bool antiga)
{
    // Joins the four parts, trimmed and each closed by '|', as in "001|00012|3|0|".
    // ApagaItensGrade stores keys as read and GravaPrecos looks them up with the current ones, so
    // both must use this same format.
    QString chave;
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}) {
        TZField& f = q->FieldByName(QString::fromLatin1(c));
        chave += (antiga ? f.OldValue().toString() : f.AsString()).trimmed() + QLatin1Char('|');
    }
    return chave;
}
} // namespace

// What the steps of one save share: the open datasets it writes, the time of the save and
// the grade items deleted and kept.
struct TdmProduto::TGravacaoProduto {
    // Fixed at the start of the save; tem() checks this list, so a dataset that was closed then is
    // skipped by the steps that ask.
    QList<TZQuery*> gravados;
    // Read once from the server, so the prices changed in this save and the product header get the
    // same time.
    QDateTime agora;
    // Full keys in the chaveItem format, not interchangeable with the shorter keys of itensGrade.
    QSet<QString> itensApagados;
    // Colour and size keys from chaveCorTamanho. While it is empty naGrade lets every row through,
    // so ApagaItensGrade has to fill it before any step filters by it.
    QSet<QString> itensGrade;
    bool tem(TZQuery* q) const { return gravados.contains(q); }
    // Rows kept for an item that has since left the grade (a new item deleted, or moved to
    // another colour or size) are not written: they belong to no item.
    bool naGrade(TZQuery* q) const { return itensGrade.isEmpty() || itensGrade.contains(chaveCorTamanho(q)); }
};

// Runs all the steps in one transaction and clears the cached changes only after the commit, so a
// failed save leaves them pending for another try. The callback receives errors of the stock
// movement update, which do not stop the save; other errors are rethrown to the caller.
void TdmProduto::GravaProduto(const std::function<void(const QString& erro)>& erroAtualizaMov)
{
    TGravacaoProduto g;
    QList<TZQuery*> gravados{Produto, Grade, GradeTP, ProdutoTP, Kit, PxF, RefCompra, Descontos, Preco, qr_Estoque,
                             RefVenda, Similares, qrDin_SugVen, qrIUF, qrIMU, qrIFO, qr_Nut, qr_Itp};
    // Closed datasets leave the list here, so the CommitUpdates loop at the end touches open ones
    // alone.
    for (auto it = gravados.begin(); it != gravados.end();)
        it = (*it)->Active() ? it + 1 : gravados.erase(it);
    g.gravados = gravados;
    try {
        // Declared inside the try, so the scope has already ended, without a commit, when the
        // handler below runs.
        TTransacaoEscopo transacao(*m_conexao);
        // The locks come before the first write; taken later, rows could already be held in
        // another order.
        TravaItensESaldos(*m_conexao, g.tem(Grade) ? Grade : nullptr, g.tem(qr_Estoque) ? qr_Estoque : nullptr);
        m_filmatGravado = Produto->FieldByName(QStringLiteral("FILMAT")).AsString();
        m_codmatGravado = Produto->FieldByName(QStringLiteral("CODMAT")).AsString();
        m_ncmGravado = Produto->FieldByName(QStringLiteral("CODNCM")).AsString();
        g.agora = ObtemDataHoraServidor();

        // The order matters: removed dependent rows go first, then the removed grade items, then
        // the header, and new grade items go in before the references, prices and stock that
        // belong to them. ApagaItensGrade must precede the steps that call naGrade.
        EscreveExclusoes(g);
        ApagaItensGrade(g);
        GravaCabecalhoProduto(g);
        GravaGradeReferencias(g);
        GravaNutricaoInsumos(g);
        GravaPrecos(g);
        GravaEstoque(g, erroAtualizaMov);
        GravaDemais(g);

        transacao.Commit();
    } catch (const Exception&) {
        // The header may have been posted before the failure. It is put back in edit state, so the
        // next save again takes the branch that recounts the kit and updates SIGNAT.
        if (Produto->Active()) {
            try {
                // The user's header edit stays in the cache for the next try.
                Produto->CheckBrowseMode();
                Produto->First();
                Produto->Edit();
            } catch (const Exception&) {
            }
        }
        // The bare throw passes on the error that stopped the save, even if going back to edit
        // failed as well.
        throw;
    }
    // The database holds the rows: the caches follow.
    for (TZQuery* q : gravados)
        q->CommitUpdates();
}

// Prices, first pass: a row keeps its place while it has a price or a currency; a change of
// price, currency or active flag dates it; the deleted rows go first, with the deleted sale
// references, kit components, nutrition and production rows.
void TdmProduto::EscreveExclusoes(const TGravacaoProduto& g)
{
    const QDateTime& agora = g.agora;
    if (g.tem(Preco)) {
        // Rows hidden by the filter must be checked too, and read-only columns have to accept the
        // values set below; both settings are restored when the block ends, even after an error.
        SemFiltro todos(Preco);
        Desprotege livre(Preco);
        Preco->CheckBrowseMode();
        Preco->First();
        while (!Preco->Eof()) {
            if (Vazio(Preco, "PRECOV") && Vazio(Preco, "CODMOE")) {
                Preco->Delete();
                // Delete has already moved to the following row, so the loop goes on without Next.
                continue;
            }
            // Compares with the values as read: a price taken from 10 to 12 and back to 10 is not
            // dated.
            bool mudou = false;
            for (const char* c : {"PRECOV", "CODMOE", "FLGEST"})
                if (TZField* f = Preco->FindField(QString::fromLatin1(c)); f && f->Value() != f->OldValue())
                    mudou = true;
            if (mudou && Preco->FindField(QStringLiteral("ULTREA"))) {
                Preco->Edit();
                Preco->FieldByName(QStringLiteral("ULTREA")).SetValue(agora);
                Preco->Post();
            }
            // A blank ideal discount is stored as 0.
            if (TZField* d = Preco->FindField(QStringLiteral("DESIDE")); d && d->IsNull()) {
                Preco->Edit();
                d->SetValue(0);
                Preco->Post();
            }
            Preco->Next();
        }
        // Only the deletions are written now. New and changed prices wait for GravaPrecos, when
        // the new grade items are in the database.
        Escreve(Preco, rtDeleted);
    }
    if (g.tem(RefVenda)) {
        SemFiltro todos(RefVenda);
        // A sale reference without its CODEAN is treated as removed by the user.
        ApagaLinhas(RefVenda, [&] { return Vazio(RefVenda, "CODEAN"); });
        Escreve(RefVenda, rtDeleted);
    }
    // The new and changed rows of these three are written later, the kit by GravaGradeReferencias
    // and the other two by GravaNutricaoInsumos.
    for (TZQuery* q : {Kit, qr_Nut, qr_Itp})
        if (g.tem(q))
            Escreve(q, rtDeleted);
}

// A grade item goes with its prices; the items that stay are noted.
void TdmProduto::ApagaItensGrade(TGravacaoProduto& g)
{
    QSet<QString>& itensApagados = g.itensApagados;
    QSet<QString>& itensGrade = g.itensGrade;
    {
        // The inner block ends this restriction to deleted rows before the second walk sets its
        // own.
        TTiposRegistro so(*Grade, rtDeleted);
        Grade->PercorreRegistros([&](TZUpdateStatus) {
            // The keys are taken as read, since they must name the item the database still holds.
            // The prices go before the item because their delete looks the item up in ZV_GRA.
            itensApagados.insert(chaveItem(Grade, true));
            ApagaPrecosItemGrade(Grade->FieldByName(QStringLiteral("FILMAT")).OldValue().toString(),
                                 Grade->FieldByName(QStringLiteral("SEQUEN")).OldValue());
            Grade->AplicaRegistroPercorrido(ukDelete);
        });
    }

    {
        // The walk needs unfiltered rows of all the surviving kinds, unchanged ones included: an
        // item missing from itensGrade would have its suppliers, references, prices and stock
        // skipped.
        SemFiltro todos(Grade);
        TTiposRegistro so(*Grade, rtUnmodified | rtModified | rtInserted);
        Grade->PercorreRegistros([&](TZUpdateStatus) { itensGrade.insert(chaveCorTamanho(Grade)); });
    }
}

// The header, and the product's user-defined characterisation.
void TdmProduto::GravaCabecalhoProduto(const TGravacaoProduto& g)
{
    const QDateTime& agora = g.agora;
    // A header the user was editing gets its kit count and SIGNAT brought up to date; otherwise it
    // is put in edit just to receive the time. Either way the save writes the header.
    if (Produto->State() == TZDataSetState::dsEdit || Produto->State() == TZDataSetState::dsInsert) {
        int kits = 0;
        {
            // Deleted components are left out of the count: 3 stored, 1 deleted and 2 added give
            // 4.
            TTiposRegistro so(*Kit, rtUnmodified | rtModified | rtInserted);
            Kit->PercorreRegistros([&](TZUpdateStatus) { ++kits; });
        }
        Produto->FieldByName(QStringLiteral("NUMITE")).SetValue(kits);
        AtualizaSignat(true, Produto->FieldByName(QStringLiteral("SIGNAT")));
    } else {
        Produto->Edit();
    }
    Produto->FieldByName(QStringLiteral("ATU_EM")).SetValue(agora);
    // Single quotes in these texts become spaces, so "Copo D'água" is stored as "Copo D água". A
    // column the dataset lacks is skipped.
    for (const char* c : {"DESMAT", "ESPMAT", "DESECF"})
        if (TZField* f = Produto->FindField(QString::fromLatin1(c)); f && f->AsString().contains(QLatin1Char('\'')))
            f->SetAsString(f->AsString().replace(QLatin1Char('\''), QLatin1Char(' ')));
    // The row must be posted before Escreve, which works from the posted changes in the cache.
    Produto->Post();
    Escreve(Produto, rtModified | rtInserted);

    // The statements are rebuilt just when there is something to write, and before Escreve uses
    // them.
    if (g.tem(ProdutoTP) && ProdutoTP->UpdatesPending()) {
        static_cast<TAtualizacaoPersonalizada*>(UpdateProdutoTP)
            ->PreencheUpdate(*ProdutoTP, AjustaNomeBanco(QStringLiteral("tp_pro")), {"FILMAT", "CODMAT"});
        Escreve(ProdutoTP, rtModified | rtInserted | rtDeleted);
    }
}

// The grade items, sale suggestions, suppliers, purchase and sale references and the kit.
void TdmProduto::GravaGradeReferencias(const TGravacaoProduto& g)
{
    // The grade items go in first because the supplier and reference rows written below carry
    // their keys.
    Escreve(Grade, rtInserted | rtModified);
    Escreve(qrDin_SugVen, rtInserted | rtModified | rtDeleted);
    // Supplier rows are written before SalvaIPIICM runs, so its count finds the ones added in this
    // save and updates them instead of inserting a second time. Removed suppliers wait for
    // GravaDemais.
    Escreve(PxF, rtInserted | rtModified, [&] { return g.naGrade(PxF); });

    // Purchase references: changed percentages go to the supplier row; a reference
    // without its text goes away.
    if (g.tem(RefCompra)) {
        {
            SemFiltro todos(RefCompra);
            RefCompra->First();
            while (!RefCompra->Eof()) {
                // A row whose item has left the grade is neither deleted here nor allowed to
                // change the supplier's percentages.
                if (!g.naGrade(RefCompra)) {
                    RefCompra->Next();
                    continue;
                }
                // The percentages are compared as text with ORGIPI and ORGICM. This comes before
                // the test for an empty reference, so a changed rate reaches the supplier even
                // when the reference row itself is about to be deleted.
                if (RefCompra->FieldByName(QStringLiteral("PERIPI")).AsString()
                        != RefCompra->FieldByName(QStringLiteral("ORGIPI")).AsString()
                    || RefCompra->FieldByName(QStringLiteral("PERICM")).AsString()
                           != RefCompra->FieldByName(QStringLiteral("ORGICM")).AsString())
                    SalvaIPIICM();
                if (Vazio(RefCompra, "REFFOR")) {
                    RefCompra->Delete();
                    continue;
                }
                RefCompra->Next();
            }
        }
        // Rows emptied in the loop above are removed before the new and changed ones are written,
        // so a new row may reuse a key just freed.
        Escreve(RefCompra, rtDeleted);
        Escreve(RefCompra, rtInserted | rtModified, [&] { return g.naGrade(RefCompra); });
        RefCompra->First();
    }
    if (g.tem(RefVenda)) {
        {
            SemFiltro todos(RefVenda);
            ApagaLinhas(RefVenda, [&] { return Vazio(RefVenda, "CODEAN"); });
        }
        Escreve(RefVenda, rtInserted | rtModified, [&] { return g.naGrade(RefVenda); });
    }
    Escreve(Kit, rtInserted | rtModified);
}

void TdmProduto::GravaNutricaoInsumos(const TGravacaoProduto& g)
{
    // Changed rows are always written, even if the user cleared all the values. A new row is
    // written only if it has colour and size and at least one column of this list filled, so lines
    // left untouched are not stored.
    if (g.tem(qr_Nut)) {
        static const char* const valores[] = {"RECEIT", "PORCAO", "VALCAL", "PERCAL", "VALCAR", "PERCAR", "VALPRO", "PERPRO",
                                              "VALGOR", "PERGOR", "VALSAT", "PERSAT", "VALCOL", "PERCOL", "VALFIB", "PERFIB",
                                              "VALCIO", "PERCIO", "VALFER", "PERFER", "VALSOD", "PERSOD", "FIGURA"};
        TTiposRegistro so(*qr_Nut, rtInserted | rtModified);
        qr_Nut->PercorreRegistros([&](TZUpdateStatus s) {
            if (s == TZUpdateStatus::usModified) {
                qr_Nut->AplicaRegistroPercorrido(ukModify);
                return;
            }
            if (Vazio(qr_Nut, "CODCOR") || Vazio(qr_Nut, "CODTAM"))
                return;
            // The first filled column is enough: the row is inserted and the return ends its turn,
            // so it is not inserted again for the next one.
            for (const char* c : valores)
                if (!Vazio(qr_Nut, c)) {
                    qr_Nut->AplicaRegistroPercorrido(ukInsert);
                    return;
                }
        });
    }
    if (g.tem(qr_Itp)) {
        TTiposRegistro so(*qr_Itp, rtInserted | rtModified);
        qr_Itp->PercorreRegistros([&](TZUpdateStatus s) {
            if (s == TZUpdateStatus::usModified) {
                qr_Itp->AplicaRegistroPercorrido(ukModify);
                return;
            }
            // A new row needs all ten of these columns; with one missing it is silently passed
            // over. Changed rows do not go through this check.
            for (const char* c : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILINS", "CODINS", "CORINS", "TAMINS", "QTDINS"})
                if (Vazio(qr_Itp, c))
                    return;
            qr_Itp->AplicaRegistroPercorrido(ukInsert);
        });
    }
}

// Prices, second pass.
void TdmProduto::GravaPrecos(const TGravacaoProduto& g)
{
    // The new prices are written here because their grade items now exist. Nothing is written when
    // the grade is empty or its current row has no colour code, and a price also has to pass
    // naGrade and not belong to an item removed in this save.
    const QSet<QString>& itensApagados = g.itensApagados;
    if (g.tem(Preco)) {
        {
            SemFiltro todos(Preco);
            Desprotege livre(Preco);
            ApagaLinhas(Preco, [&] { return Vazio(Preco, "PRECOV") && Vazio(Preco, "CODMOE"); });
        }
        // The price rows of a grade item removed above went with it, even those the
        // checks completed.
        if (!Grade->IsEmpty() && !Grade->FieldByName(QStringLiteral("CODCOR")).IsNull())
            Escreve(Preco, rtInserted | rtModified, [&] { return g.naGrade(Preco) && !itensApagados.contains(chaveItem(Preco, false)); });
    }
}

// Stock rows exist for every branch of a saved grade item: both new and changed rows are
// written by the modify statement; a changed movement flag brings the row's movement data in
// line (a failure there is shown and the save goes on).
void TdmProduto::GravaEstoque(const TGravacaoProduto& g, const std::function<void(const QString& erro)>& erroAtualizaMov)
{
    if (g.tem(qr_Estoque)) {
        TTiposRegistro so(*qr_Estoque, rtInserted | rtModified);
        qr_Estoque->PercorreRegistros([&](TZUpdateStatus) {
            if (!g.naGrade(qr_Estoque))
                return;
            // The row is written before ATUALIZAMOV is called, so the function runs with the new
            // movement flag already in the table.
            qr_Estoque->AplicaRegistroPercorrido(ukModify);
            // OLDMOVEST is the value MOVEST is compared with. Going from 'F' to 'T' calls the
            // function; equal values, or a dataset without one of the two columns, end the row
            // here.
            TZField* mov = qr_Estoque->FindField(QStringLiteral("MOVEST"));
            TZField* antigo = qr_Estoque->FindField(QStringLiteral("OLDMOVEST"));
            if (!mov || !antigo || mov->AsString() == antigo->AsString())
                return;
            // The call is built as text, so the text codes are quoted by QuotedStr, while the
            // others become literals in the form the connected database takes.
            const auto texto = [&](const char* c) { return QuotedStr(qr_Estoque->FieldByName(QString::fromLatin1(c)).AsString()); };
            const auto numero = [&](const char* c) {
                return SqlLiteral(qr_Estoque->FieldByName(QString::fromLatin1(c)).Value(), m_conexao->Provider());
            };
            // For branch 01, product 001/00012, colour 3, size 0 and CODMUL 1, all numeric but the
            // first three, the call is ATUALIZAMOV('01','001','00012',3,0,1), which
            // MontaExecucaoFuncao turns into a statement.
            const QString sql = MontaExecucaoFuncao(QStringLiteral("ATUALIZAMOV(") + texto("CODFIL") + QLatin1Char(',')
                                                    + texto("FILMAT") + QLatin1Char(',') + texto("CODMAT") + QLatin1Char(',')
                                                    + numero("CODCOR") + QLatin1Char(',') + numero("CODTAM") + QLatin1Char(',')
                                                    + numero("CODMUL") + QLatin1Char(')'));
            ExecutaPassoTolerado(
                m_conexao, [&] { m_conexao->ExecSQL(sql); },
                [&](const Exception& e) {
                    // The callback is optional, and calling an empty std::function would itself
                    // throw, so it is tested first.
                    if (erroAtualizaMov)
                        erroAtualizaMov(e.Message());
                });
        });
    }
}

// The grade items' characterisation, discounts, deleted suppliers, taxes and similar products.
void TdmProduto::GravaDemais(const TGravacaoProduto& g)
{
    // Runs after GravaGradeReferencias, so the items these rows describe are already stored. As
    // with ProdutoTP, the statements are rebuilt before the write.
    if (g.tem(GradeTP) && GradeTP->UpdatesPending()) {
        static_cast<TAtualizacaoPersonalizada*>(UpdateGradeTP)
            ->PreencheUpdate(*GradeTP, AjustaNomeBanco(QStringLiteral("tp_gra")), {"FILMAT", "CODMAT", "CODCOR", "CODTAM"});
        Escreve(GradeTP, rtInserted | rtModified | rtDeleted);
    }
    // Three calls fix the order: deletions, then changes, then new rows, so a new discount can
    // take a key that a deleted or changed one has just freed.
    Escreve(Descontos, rtDeleted);
    Escreve(Descontos, rtModified);
    Escreve(Descontos, rtInserted);
    // Removed suppliers go only now, after GravaGradeReferencias has deleted the purchase
    // references that name them.
    Escreve(PxF, rtDeleted);
    Escreve(qrIUF, rtDeleted);
    Escreve(qrIUF, rtInserted | rtModified);
    Escreve(qrIMU, rtInserted | rtModified | rtDeleted);
    Escreve(qrIFO, rtDeleted);
    Escreve(qrIFO, rtInserted | rtModified);
    // Besides the pending changes, an edit still open or a current row already marked as changed
    // is enough to start the write.
    if (g.tem(Similares)
        && (Similares->UpdatesPending() || Similares->State() != TZDataSetState::dsBrowse
            || Similares->UpdateStatus() != TZUpdateStatus::usUnmodified))
        Escreve(Similares, rtInserted | rtModified | rtDeleted);
}

// Updates ZV_PRO directly, outside GravaProduto and its transaction. The Produto dataset is not
// touched, so a row open there does not show the new text by itself.
void TdmProduto::GravaDescricaoWeb(const QString& filmat, const QString& codmat, const QString& html)
{
    TZQuery* q = qrUsoGeral;
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("UPDATE ZV_PRO "));
    q->SQL().Add(QStringLiteral("   SET DESDET = :DESDET "));
    q->SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT "));
    q->SQL().Add(QStringLiteral("   AND CODMAT = :CODMAT "));
    q->ParamByName(QStringLiteral("DESDET")).SetAsMemo(html);
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->ExecSQL();
}

// Makes the product the model of codncm, replacing the one set there before. Both updates share a
// transaction, so a failure between them does not leave the product released from its old NCM
// without the new one. Errors are recorded and returned as false, not raised.
bool TdmProduto::DefineModeloNCM(const QString& filmat, const QString& codmat, const QString& codncm)
{
    try {
        TTransacaoEscopo transacao(*m_conexao);
        TZQuery q(m_conexao);
        // The product is first taken off any NCM it already models, so it ends up as the model of
        // codncm alone.
        if (ProdutoEhModeloNCM(filmat, codmat)) {
            q.SQL().Add(QStringLiteral("UPDATE ZV_NCM  "));
            q.SQL().Add(QStringLiteral("   SET FILMAT = NULL,  "));
            q.SQL().Add(QStringLiteral("       CODMAT = NULL   "));
            q.SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
            q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
            q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
            q.ExecSQL();
        }
        // The same query object serves both updates; without the clear, the second statement would
        // be appended to the first.
        q.SQL().Clear();
        q.SQL().Add(QStringLiteral("UPDATE ZV_NCM  "));
        q.SQL().Add(QStringLiteral("   SET FILMAT = :FILMAT, "));
        q.SQL().Add(QStringLiteral("       CODMAT = :CODMAT  "));
        q.SQL().Add(QStringLiteral(" WHERE CODNCM = :CODNCM  "));
        q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
        q.ParamByName(QStringLiteral("CODNCM")).SetAsString(codncm);
        q.ExecSQL();
        transacao.Commit();
        return true;
    } catch (const Exception& e) {
        RegistraErroPasso(e);
        return false;
    }
}

// Counts distinct pairs of ORIGEM and REGIST, so three rows of which two share a pair give 2. When
// the FPV_PRECO_SIMULADO setting is not 'T', or ZV_CFG has no row, the condition fails for all
// rows and the result is 0.
int TdmProduto::ContaPendenciasSimulacao()
{
    TZQuery q(m_conexao);
    // A failure is raised again with a text that says which check failed, keeping the database's
    // message at the end.
    try {
        q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM (SELECT DISTINCT IFC.ORIGEM, IFC.REGIST FROM TM_IFC IFC"));
        q.SQL().Add(QStringLiteral("  WHERE IFC.FLGEST = 'N'"));
        q.SQL().Add(QStringLiteral("    AND (SELECT MAX(CFG.FPV_PRECO_SIMULADO) FROM ZV_CFG CFG) = 'T') PEN"));
        q.Open();
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Erro verificando número de atualizações. Erro: ") + e.Message());
    }
    return int(q.FieldByName(QStringLiteral("N")).AsInteger());
}
