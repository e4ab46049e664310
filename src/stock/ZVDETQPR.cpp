/*
 * Builds a list of products with label quantities and expands it into a print list with one row
 * per label. Pesquisa prepares both lists from one statement, which is why MontaListaImpressao can
 * copy rows by column position; it has to run before the print list is opened. Between the two,
 * ProcuraReferencia and CopiaReferencia fill a row from a typed reference, and LePrecos prices it
 * from the current rows of the two price tables. Moving through the print list rebuilds the
 * characterisation queries, unless that is switched off.
 */
#include "ZVDETQPR.h"
#include "ZVUSenhas.h"

#include "ZVUDataSet.h"
#include "ZVUETQPR.h"
#include "ZVUFNGERCaracterizacao.h"
#include "ZVUSQLAD.h"

#include <QHash>
#include <cmath>

namespace {
QString Grade(const QString& a, const QString& b) { return CondicaoGrade(a, b); }

// One branch of the reference lookup: the label columns of the grade items `onde` finds.
QString ReferenciaPor(const QString& juncao, const QString& onde)
{
    // `juncao` lands right after TV_IPR_FAST IPR, so it can refer to IPR, and `onde` is appended
    // bare after an AND, so a condition with OR needs its own parentheses. MIN(DESMOE) keeps the
    // currency subquery to one value when a grade item has several prices. NVL turns a missing
    // location into a blank before the padding, so LOCAL is 40 characters wide rather than null.
    // IPR.* brings the class codes under the same names as the class descriptions selected first;
    // CopiaReferencia relies on that order.
    return QStringLiteral("SELECT CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, DEP.DESDEP, "
                          "(SELECT MIN(MOE.DESMOE) FROM ZV_PRE PRM INNER JOIN TD_MOE MOE ON MOE.CODTAB = PRM.CODMOE WHERE ") +
           Grade(QStringLiteral("PRM"), QStringLiteral("IPR")) +
           QStringLiteral(") AS DESMOE, CAST(RPAD(NVL(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI), ' '), "
                          "40, ' ') AS VARCHAR(40)) AS LOCAL, MAR.DESMAR, ") +
           ExpressaoDivisoes() +
           QStringLiteral(", IPR.* FROM TV_IPR_FAST IPR ") + juncao +
           QStringLiteral(" LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = IPR.CLASS1 LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = IPR.CLASS2"
                          " LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = IPR.CLASS3 LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = IPR.CLASS4"
                          " LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART"
                          " LEFT OUTER JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR"
                          " AND MAR.ITEMAR = IPR.ITEMAR AND MAR.TIPMAR = IPR.TIPMAR ") +
           JuncaoLocalizacao(QStringLiteral("IPR"), QStringLiteral("CODFIL")) + QStringLiteral(" WHERE IPR.SIGNAT >= 0 AND ") + onde;
}

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
} // namespace

TdmEtiquetasProd::TdmEtiquetasProd(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmEtiquetasProd"));
    db_Impressao = new TZConnection(this);
    db_Impressao->setObjectName(QStringLiteral("db_Impressao"));
    DinProduto = Nova("DinProduto", m_conexao);
    DinProduto->CachedUpdates = true;
    DinReferencia = Nova("DinReferencia", m_conexao);
    // The three branches share :REFPRO, so one assignment in ProcuraReferencia serves them all. An
    // item whose REFPRO and REFBAS are equal comes back twice, which does no harm because
    // CopiaReferencia reads a single row.
    DinReferencia->SQL().Add(ReferenciaPor(QString(), QStringLiteral("IPR.REFPRO = :REFPRO")));
    DinReferencia->SQL().Add(QStringLiteral("UNION ALL ") + ReferenciaPor(QString(), QStringLiteral("IPR.REFBAS = :REFPRO")));
    DinReferencia->SQL().Add(QStringLiteral("UNION ALL ") +
                             ReferenciaPor(QStringLiteral("INNER JOIN ZV_EAN EAN ON ") + Grade(QStringLiteral("EAN"), QStringLiteral("IPR")),
                                           QStringLiteral("EAN.CODEAN = :REFPRO")));
    qrImpressao = Nova("qrImpressao", db_Impressao);
    qrImpressao->CachedUpdates = true;
    // With the flag on, a move in the print list can reopen four queries, so code that walks
    // through many rows may want it off through DefineCaracterizacoes.
    qrImpressao->AfterScroll = [this](TZQuery&) {
        if (m_caracterizacoes)
            AtualizaCaracterizacoes();
    };
    qr_CaracterizacaoPro = Nova("qr_CaracterizacaoPro", db_Impressao);
    qr_CaracterizacaoGra = Nova("qr_CaracterizacaoGra", db_Impressao);
    qr_CaracterizacaoCli = Nova("qr_CaracterizacaoCli", db_Impressao);
    qr_CaracterizacaoEnd = Nova("qr_CaracterizacaoEnd", db_Impressao);
    for (TZQuery* q : {qr_CaracterizacaoPro, qr_CaracterizacaoGra, qr_CaracterizacaoCli, qr_CaracterizacaoEnd})
        // The statements carry the record's values as literals: no parameters in them.
        q->ParamCheck = false;

    qrTabelaPrecos = Nova("qrTabelaPrecos", m_conexao);
    qrTabelaPrecos->SQL().Add(QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR WHERE SIGNAT >= 0 ORDER BY DESPRE, CODFIL, CODPRE"));
    qrTabelaSegundoPreco = Nova("qrTabelaSegundoPreco", m_conexao);
    // The text is the same but the cursor is separate, so the first and the second price table can
    // be chosen independently.
    qrTabelaSegundoPreco->SQL().Add(qrTabelaPrecos->SQL().Text());
    qrConfig = Nova("qrConfig", m_conexao);
    qrConfig->SQL().Add(QStringLiteral("SELECT FILPRE, CODPRE FROM ZV_CFG"));
    const QString classes = QStringLiteral(
        "SELECT CLASS1, CLASS2, CLASS3, CLASS4, LENGTH(TRIM(CLASS1)) AS TAMCL1, LENGTH(TRIM(CLASS2)) AS TAMCL2, "
        "LENGTH(TRIM(CLASS3)) AS TAMCL3, LENGTH(TRIM(CLASS4)) AS TAMCL4 FROM ZV_CFG");
    qr_CFG = Nova("qr_CFG", m_conexao);
    qr_CFG->SQL().Add(classes);
    qrCabecGrid = Nova("qrCabecGrid", m_conexao);
    qrCabecGrid->SQL().Add(classes);
    Marca = Nova("Marca", m_conexao);
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));
    qr_Produto = Nova("qr_Produto", m_conexao);
    qr_Produto->SQL().Add(QStringLiteral("SELECT DESMAT FROM ZV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
    qrCliente = Nova("qrCliente", m_conexao);
    qrCliente->SQL().Add(QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI, ULTNOM, ATUCUS FROM TV_FOR "
                                        "WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI"));
    m_precos = Nova("UsoGeral", m_conexao);
}

TdmEtiquetasProd::~TdmEtiquetasProd()
{
    // Runs while the queries on this connection still exist: they are children of this object,
    // deleted only after the destructor's body.
    if (db_Impressao->Connected())
        db_Impressao->Disconnect();
}

TZQuery* TdmEtiquetasProd::Nova(const char* nome, TZConnection* conexao)
{
    auto* q = new TZQuery(conexao, this);
    q->Name = QString::fromLatin1(nome);
    return q;
}

void TdmEtiquetasProd::AbreTabelasPreco()
{
    qrConfig->Close();
    qrConfig->Open();
    // With no row in ZV_CFG both values stay invalid, the Locate below is skipped and each price
    // table remains on its first row by description.
    const QVariant filial = qrConfig->IsEmpty() ? QVariant() : qrConfig->FieldByName(QStringLiteral("FILPRE")).Value();
    const QVariant codigo = qrConfig->IsEmpty() ? QVariant() : qrConfig->FieldByName(QStringLiteral("CODPRE")).Value();
    for (TZQuery* q : {qrTabelaPrecos, qrTabelaSegundoPreco}) {
        q->Close();
        q->Open();
        if (filial.isValid())
            q->Locate({QStringLiteral("CODFIL"), QStringLiteral("CODPRE")}, {filial, codigo});
    }
}

QString TdmEtiquetasProd::CaptionClasse(int nivel) const
{
    // Reads qr_CFG as it stands and does not open it: while it is closed or empty, or when the
    // caption is blank, level 2 gives "2ª CLASSE".
    if (qr_CFG->Active() && !qr_CFG->IsEmpty()) {
        const QString c = qr_CFG->FieldByName(QStringLiteral("CLASS%1").arg(nivel)).AsString().trimmed();
        if (!c.isEmpty())
            return c;
    }
    return QStringLiteral("%1ª CLASSE").arg(nivel);
}

int TdmEtiquetasProd::TamanhoClasse(int nivel) const
{
    // Zero tells the caller that there is no configuration to measure; otherwise the length is
    // that of the trimmed caption, computed by the query.
    if (!qr_CFG->Active() || qr_CFG->IsEmpty())
        return 0;
    return static_cast<int>(qr_CFG->FieldByName(QStringLiteral("TAMCL%1").arg(nivel)).AsInteger());
}

void TdmEtiquetasProd::Pesquisa(const TFiltroEtiquetas& filtro, int ordem)
{
    DinProduto->Close();
    {
        // The block ends the life of the TSqlAdd before the statement's text and parameters are
        // read for the print list.
        TSqlAdd sql(DinProduto);
        // The filter arrives const, so the user columns are added to a copy.
        TFiltroEtiquetas comUsuario = filtro;
        comUsuario.colunasUsuario = ColunasUsuarioSemSenhas(DinProduto->Connection());
        MontaSqlEtiquetas(sql, comUsuario);
    }
    // The print list: the same columns, no rows.
    qrImpressao->Close();
    // Has to come before the ordering is added to DinProduto: the extra condition extends the
    // WHERE clause, and after an ORDER BY it would be invalid SQL. For the same reason the
    // statement of MontaSqlEtiquetas must end where an AND can follow.
    qrImpressao->SQL().SetText(DinProduto->SQL().Text() + QStringLiteral(" AND 1 = 0 "));
    // The copied text carries the same parameters, so they need the same values although the
    // condition lets no row through.
    for (const QString& nome : DinProduto->ParamNames())
        qrImpressao->ParamByName(nome).SetValue(DinProduto->ParamByName(nome).Value());
    const QString ordenacao = OrdemEtiquetas(filtro.selecao, ordem);
    if (!ordenacao.isEmpty())
        DinProduto->SQL().Add(ordenacao);
    DinProduto->Open();
}

bool TdmEtiquetasProd::ProcuraReferencia(const QString& referencia, const QString& filial)
{
    DinReferencia->Close();
    // The reference is trimmed before the comparison, so blanks typed around it do not matter; the
    // branch is passed as given.
    DinReferencia->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia.trimmed());
    DinReferencia->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    DinReferencia->Open();
    return !DinReferencia->IsEmpty();
}

void TdmEtiquetasProd::CopiaReferencia()
{
    // Expects a successful ProcuraReferencia. Only the first row found is used, however many the
    // three branches returned.
    DinReferencia->First();
    // A row already in edit or insert is kept as it is, and the method does not post, so the
    // caller decides whether to post or cancel.
    if (DinProduto->State() != TZDataSetState::dsEdit && DinProduto->State() != TZDataSetState::dsInsert)
        DinProduto->Edit();
    // A name may repeat (the class names and the product view's class codes): the n-th column
    // of a name takes the n-th of the lookup's columns of that name.
    QHash<QString, int> vistos;
    for (int i = 0; i < DinProduto->FieldCount(); ++i) {
        TZField& destino = DinProduto->Fields(i);
        if (destino.FieldKind != TZFieldKind::fkData)
            continue;
        const QString nome = destino.FieldName().toUpper();
        // Traced for CLASS1: its first appearance in the label list has ocorrencia 0 and takes
        // CL1.CLASS1, the description; the second has 1 and takes the code from IPR.*. A column
        // with no counterpart keeps its value.
        const int ocorrencia = vistos[nome]++;
        // The label quantity belongs to the list, not to the product, so the copy leaves it alone.
        if (nome == QLatin1String("QTDETI"))
            continue;
        int achadas = 0;
        for (int k = 0; k < DinReferencia->FieldCount(); ++k) {
            TZField& origem = DinReferencia->Fields(k);
            if (origem.FieldName().compare(nome, Qt::CaseInsensitive) != 0)
                continue;
            if (achadas++ == ocorrencia) {
                destino.SetValue(origem.Value());
                break;
            }
        }
    }
}

void TdmEtiquetasProd::LePrecos(const QString& referencia, const QString& filialPromocao)
{
    TZQuery* q = m_precos;
    q->Close();
    {
        TSqlAdd sql(q);
        // Aggregates without GROUP BY return exactly one row even when nothing matches, so the
        // fields can be read below without an emptiness test; no match shows as nulls.
        sql.AdicionaLinha(QStringLiteral("SELECT MIN(PRE.PRECOV) AS PRECOV, MIN(PRE2.PRECOV) AS PRECOV2, MIN(CPM.PRECOP) AS PRECOP"));
        sql.AdicionaLinha(QStringLiteral("FROM TV_IPR_FAST IPR"));
        sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE ON ") + Grade(QStringLiteral("PRE"), QStringLiteral("IPR")) +
                          QStringLiteral(" AND PRE.FILPRE = :T1FIL AND PRE.CODPRE = :T1COD"));
        // Both prices come through inner joins, so an item missing from either table yields no row
        // at all. The promotion is an outer join, since most of its absence must not cost the item
        // its prices.
        sql.AdicionaLinha(QStringLiteral("INNER JOIN ZV_PRE PRE2 ON ") + Grade(QStringLiteral("PRE2"), QStringLiteral("IPR")) +
                          QStringLiteral(" AND PRE2.FILPRE = :T2FIL AND PRE2.CODPRE = :T2COD"));
        sql.AdicionaLinha(QStringLiteral("LEFT OUTER JOIN ZV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN AND ") +
                          PromocaoVigente(QStringLiteral("CPM")));
        // Added before the WHERE line, so it still belongs to the ON of the promotion join: a
        // promotion of another branch leaves PRECOP null instead of removing the item.
        if (!filialPromocao.isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("AND (ISNULL(TRIM(CPM.FILPRO)) = 'T' OR CPM.FILPRO = :FILPROMO)"), QStringLiteral("FILPROMO"),
                                   filialPromocao);
        sql.AdicionaLinhaValor(QStringLiteral("WHERE IPR.REFPRO = :REFPRO AND IPR.SIGNAT >= 0"), QStringLiteral("REFPRO"),
                               referencia.trimmed());
        // A price table that is closed or empty sends nulls; a comparison with null matches
        // nothing, so the result is the same as for an item without a price.
        const auto tabela = [&](TZQuery* t, const char* fil, const char* cod) {
            const bool tem = t->Active() && !t->IsEmpty();
            sql.AdicionaParametro(QString::fromLatin1(fil), tem ? t->FieldByName(QStringLiteral("CODFIL")).Value() : QVariant());
            sql.AdicionaParametro(QString::fromLatin1(cod), tem ? t->FieldByName(QStringLiteral("CODPRE")).Value() : QVariant());
        };
        tabela(qrTabelaPrecos, "T1FIL", "T1COD");
        tabela(qrTabelaSegundoPreco, "T2FIL", "T2COD");
    }
    q->Open();
    const QVariant precov = q->FieldByName(QStringLiteral("PRECOV")).Value();
    const QVariant precov2 = q->FieldByName(QStringLiteral("PRECOV2")).Value();
    const QVariant precop = q->FieldByName(QStringLiteral("PRECOP")).Value();
    const bool semPreco = precov.isNull() || precov2.isNull();
    if (DinProduto->State() != TZDataSetState::dsEdit && DinProduto->State() != TZDataSetState::dsInsert)
        DinProduto->Edit();
    // One missing price empties all three columns, the promotion included, so a row never keeps
    // prices left from an earlier reference. FindField skips a column that the current statement
    // does not have.
    const auto grava = [&](const char* campo, const QVariant& v) {
        if (TZField* f = DinProduto->FindField(QString::fromLatin1(campo)))
            f->SetValue(semPreco ? QVariant() : v);
    };
    grava("PRECOV", precov);
    grava("PRECOV2", precov2);
    grava("PRECOP", precop);
    q->Close();
}

void TdmEtiquetasProd::MontaListaImpressao()
{
    TZQuery* origem = DinProduto;
    TZQuery* destino = qrImpressao;
    destino->Close();
    // Reopening discards the previous print list and starts from no rows, because of the false
    // condition set by Pesquisa.
    destino->Open();
    // Columns are paired by position, not by name, which also copes with repeated names; the
    // smaller count keeps both sides in range.
    const int colunas = std::min(origem->FieldCount(), destino->FieldCount());
    const int cQtd = origem->IndiceCampo(QStringLiteral("QTDETI"));
    const int cFat = origem->IndiceCampo(QStringLiteral("FATCON"));
    const int cPre = origem->IndiceCampo(QStringLiteral("PRECOV"));
    const int cUnt = destino->IndiceCampo(QStringLiteral("VLRUNT"));
    origem->DisableControls();
    destino->DisableControls();
    const TZBookmark marca = origem->GetBookmark();
    try {
        for (int linha = 0; linha < origem->RecordCount(); ++linha) {
            // Rows whose whole quantity is zero or negative produce no label.
            const qint64 n = QuantidadeInteira(origem->ValorLinha(linha, cQtd));
            if (n <= 0)
                continue;
            QVector<QVariant> valores(colunas);
            for (int c = 0; c < colunas; ++c)
                valores[c] = origem->ValorLinha(linha, c);
            const qint64 fator = cFat >= 0 ? QuantidadeInteira(origem->ValorLinha(linha, cFat)) : 0;
            // Example: a PRECOV of 10.00 with factor 3 gives 3.3333, rounded to 4 decimals. A null
            // price gives a null VLRUNT, and a factor of 0 or less leaves the value copied from
            // the label list. The index must also be below `colunas`, the size of `valores`.
            if (fator > 0 && cUnt >= 0 && cUnt < colunas) {
                const QVariant preco = cPre >= 0 ? origem->ValorLinha(linha, cPre) : QVariant();
                valores[cUnt] = preco.isNull() ? QVariant()
                                               : QVariant(std::round(CurrencyDeVariant(preco).ParaReal() / double(fator) * 10000.0) / 10000.0);
            }
            // A quantity of 3 appends three identical rows, each posted to the cache only.
            for (qint64 k = 0; k < n; ++k) {
                destino->Append();
                for (int c = 0; c < colunas; ++c)
                    destino->Fields(c).SetValue(valores[c]);
                destino->Post();
            }
        }
    } catch (...) {
        // The position and both sets of controls are restored on failure too, otherwise the
        // attached displays would stay frozen; the rows appended so far remain in the print list.
        origem->GotoBookmark(marca);
        origem->EnableControls();
        destino->EnableControls();
        throw;
    }
    origem->GotoBookmark(marca);
    origem->EnableControls();
    destino->EnableControls();
    // Leaves the list on its first label, where printing or browsing can begin.
    destino->First();
}

void TdmEtiquetasProd::AtualizaCaracterizacoes()
{
    TZQuery* q = qrImpressao;
    if (!q->Active() || q->IsEmpty())
        return;
    const auto texto = [q](const char* campo) {
        TZField* f = q->FindField(QString::fromLatin1(campo));
        // A column absent from the statement counts as empty text, so the builders get their
        // values in a fixed number and order.
        return f ? f->AsString() : QString();
    };
    const auto reabre = [](TZQuery* c, void (*monta)(const QStringList&, QString&), const QStringList& valores) {
        // Closing comes first so that, when the builder returns no statement, the query stays
        // closed instead of showing the characterisation of the previous row.
        c->Close();
        QString sql;
        monta(valores, sql);
        if (sql.isEmpty())
            return;
        c->SQL().SetText(sql);
        c->Open();
    };
    reabre(qr_CaracterizacaoPro, MontaSqlCaracterizacaoProduto, {texto("FILMAT"), texto("CODMAT")});
    reabre(qr_CaracterizacaoGra, MontaSqlCaracterizacaoGrade, {texto("FILMAT"), texto("CODMAT"), texto("CODCOR"), texto("CODTAM")});
    reabre(qr_CaracterizacaoCli, MontaSqlCaracterizacaoCliente, {texto("FILCLI"), texto("CODCLI")});
    reabre(qr_CaracterizacaoEnd, MontaSqlCaracterizacaoEndereco,
           {texto("FILCLI"), texto("CODCLI"), texto("CODFIL"), texto("NUMEND")});
}

QString TdmEtiquetasProd::ArquivoModelo(int codigo)
{
    // A local query, so the lookup disturbs none of the shared datasets; a code not in TD_ETI
    // gives an empty string.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT RBFILE FROM TD_ETI WHERE CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetAsInteger(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : Texto(&q, "RBFILE");
}

void TdmEtiquetasProd::Fecha()
{
    // Closing drops the cached contents of both lists. The price tables, the configuration and the
    // lookups stay open, and db_Impressao stays connected until the destructor.
    DinProduto->Close();
    qrImpressao->Close();
    for (TZQuery* q : {qr_CaracterizacaoPro, qr_CaracterizacaoGra, qr_CaracterizacaoCli, qr_CaracterizacaoEnd})
        q->Close();
}
