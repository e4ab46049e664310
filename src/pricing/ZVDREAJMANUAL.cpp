/*
 * Lets prices be searched, edited in memory and stored as programmed prices, while the current
 * price rows stay as they are. ConfereFiltroReajuste judges the filters first, since Pesquisa runs
 * whatever it is given; Pesquisa then turns them into one SELECT opened on db_Rgpro, so
 * ConectaBanco has to come earlier. Edits stay cached in qrDin_Grade, where the post events mark
 * each edited row in the memory field EDITADO. Programa turns the marked rows into inserts in
 * TW_PRE and clears the marks, while TemAlteracoes reads the same marks to tell whether unsaved
 * work exists.
 */
#include "ZVDREAJMANUAL.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUParametrosConexao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmReajManual* dmReajManual = nullptr;

// Builds the module on the first call and hands back the same instance afterwards. It has no
// owner, and the destructor resets the pointer so that a later call builds a new one.
TdmReajManual* CriaDmReajManual()
{
    if (!dmReajManual)
        dmReajManual = new TdmReajManual();
    return dmReajManual;
}

static TRegistraCriacaoInicial s_registro(300, "dmReajManual", [](QObject*) -> QObject* { return CriaDmReajManual(); });

namespace {
const QString kEditado = QStringLiteral("EDITADO");

TZQuery* Nova(const char* nome, TZConnection* conexao, QObject* dono)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    return q;
}

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// A bound typed in "De"/"Até" as an exact amount (the decimal comma read as a point).
QVariant Limite(const QString& texto)
{
    // Replacing the comma gives "12,50" and "12.50" the same value. A text that Currency does not
    // accept returns a null, and a null bound in the BETWEEN of Pesquisa matches no row.
    Currency c;
    if (!Currency::Converte(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')), c))
        return QVariant();
    return c.ParaVariant();
}
} // namespace

// ---------------------------------------------------------------------------------------
// Rules of the search

TChecagemReajuste ConfereFiltroReajuste(const TFiltroReajManual& f)
{
    // Checked first: in code mode Pesquisa skips the name, division, producer, supplier,
    // department and class filters, so those cannot stand in for the reference.
    if (f.porCodigo && !Preenchido(f.referencia))
        return TChecagemReajuste::SemReferencia;
    if (f.porTabela && f.filPre.isEmpty())
        return TChecagemReajuste::SemTabela;
    // The price table and the price range alone are not enough.
    bool classe = false;
    for (int i = 0; i < 4; ++i)
        classe = classe || f.classe[i];
    // Texts made only of blanks count as empty. A range of 10 to 20 on a chosen table, with
    // nothing else filled, therefore ends as SemCondicao.
    const bool algum = Preenchido(f.referencia) || Preenchido(f.inicia) || Preenchido(f.contem) || Preenchido(f.divisao)
                       || Preenchido(f.subdivisao) || Preenchido(f.filMar) || Preenchido(f.codMar) || Preenchido(f.filFor)
                       || Preenchido(f.codFor) || Preenchido(f.especificacao) || f.departamento || classe
                       || Preenchido(f.marcaInicia) || Preenchido(f.marcaContem);
    return algum ? TChecagemReajuste::Ok : TChecagemReajuste::SemCondicao;
}

QString MensagemChecagemReajuste(TChecagemReajuste c)
{
    switch (c) {
    case TChecagemReajuste::SemReferencia: return QStringLiteral("Entre com o código da referência");
    case TChecagemReajuste::SemTabela: return QStringLiteral("Selecione a Tabela de Preços!...");
    case TChecagemReajuste::SemCondicao:
        return QStringLiteral("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa");
    case TChecagemReajuste::Ok: break;
    }
    return QString();
}

// Blanks around the prefix do not count: "ca " has two characters and is reported as slow, "cam"
// is not.
bool PesquisaReajusteDemorada(const TFiltroReajManual& f) { return !f.porCodigo && f.inicia.trimmed().size() < 3; }

bool LinhaReajusteAlterada(const QString& acatar, const QString& flagAtual, const QString& flagNova,
                           const QString& moedaAtual, const QString& moedaNova, const QString& precoAtual,
                           const QString& precoNovo)
{
    // Prices are compared as text, so both must be formatted the same way: "12.5" against "12.50"
    // counts as a change.
    return acatar == QLatin1String("T") || flagAtual != flagNova || moedaAtual != moedaNova || precoAtual != precoNovo;
}

// ---------------------------------------------------------------------------------------
// The data module

TdmReajManual::TdmReajManual(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmReajManual"));
    Tabpre = Nova("Tabpre", m_conexao, this);
    Tabpre->SQL().Add(QStringLiteral("SELECT CODFIL,  CODPRE,  DESPRE FROM ZV_TPR ORDER BY DESPRE"));
    CFG = Nova("CFG", m_conexao, this);
    CFG->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(TRIM(CLASS1)), 0) AS TAMCL1, COALESCE(LENGTH(TRIM(CLASS2)), 0) AS TAMCL2,"));
    CFG->SQL().Add(QStringLiteral("       COALESCE(LENGTH(TRIM(CLASS3)), 0) AS TAMCL3, COALESCE(LENGTH(TRIM(CLASS4)), 0) AS TAMCL4"));
    CFG->SQL().Add(QStringLiteral("  FROM ZV_CFG"));
    Marca = Nova("Marca", m_conexao, this);
    Marca->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));
    Fornecedor = Nova("Fornecedor", m_conexao, this);
    Fornecedor->SQL().Add(QStringLiteral("SELECT NOMCLI FROM TV_FOR WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR"));
    qr_UsoGeral = Nova("qr_UsoGeral", m_conexao, this);

    db_Rgpro = new TZConnection(this);
    db_Rgpro->setObjectName(QStringLiteral("db_Rgpro"));
    qrDin_Grade = Nova("qrDin_Grade", db_Rgpro, this);
    qrDin_Grade->CachedUpdates = true;
    // Price table and grade item together identify a row. Pesquisa selects all six columns and the
    // insert of Programa binds them, so they must stay in both statements.
    qrDin_Grade->KeyFields = QStringLiteral("FILPRE;CODPRE;FILMAT;CODMAT;CODCOR;CODTAM");
    // Rows put into edit since the search, whatever their values ended as.
    qrDin_Grade->AdicionaCampoMemoria(kEditado, QMetaType::QString, QStringLiteral("F"), 1);
    // The state is noted before the post because the dataset has already left dsEdit when
    // AfterPost runs. Only an edit sets the flag; a post from dsInsert leaves the row unmarked.
    qrDin_Grade->BeforePost = [this](TZQuery& q) { m_editando = q.State() == TZDataSetState::dsEdit; };
    qrDin_Grade->AfterPost = [this](TZQuery& q) {
        if (m_editando)
            q.DefineValorMemoria(q.LinhaAtual(), q.IndiceCampo(kEditado), QStringLiteral("T"));
        m_editando = false;
    };
    up_Grade = new TZELVARUpdateSQL(this);
    qrDin_Grade->SetUpdateObject(up_Grade);
}

TdmReajManual::~TdmReajManual()
{
    // Only the instance held in the global clears it, so destroying another one, built with its
    // own owner or connection, leaves the shared module reachable.
    if (dmReajManual == this)
        dmReajManual = nullptr;
}

void TdmReajManual::ConectaBanco(const QString& servidor)
{
    if (!db_Rgpro->Connected())
        ConectaBancoSQLDirect(db_Rgpro, servidor, false);
}

void TdmReajManual::DesconectaBanco()
{
    qrDin_Grade->Close();
    if (db_Rgpro->Connected())
        db_Rgpro->Disconnect();
}

int TdmReajManual::TamanhoClasse(int n) const
{
    // Zero covers a class number outside 1 to 4, a closed or empty CFG and a blank name alike. For
    // n = 2 the length is read from TAMCL2.
    if (n < 1 || n > 4 || !CFG->Active() || CFG->IsEmpty())
        return 0;
    return static_cast<int>(CFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger());
}

QString TdmReajManual::NomeClasse(int n) const
{
    // Asking the length first means the field below is read only when CFG is open and has a row.
    // Without a configured name, class 3 is shown as "Classe 3".
    if (TamanhoClasse(n) <= 0)
        return QStringLiteral("Classe %1").arg(n);
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

void TdmReajManual::Pesquisa(const TFiltroReajManual& f)
{
    qrDin_Grade->Close();
    TSqlAdd s(qrDin_Grade);
    const bool nome = !f.porCodigo;
    // The box must be ticked and both key parts filled; half a key adds no condition. In code mode
    // this stays false whatever the window still holds.
    const bool produtor = nome && f.produtor && Preenchido(f.filMar) && Preenchido(f.codMar);
    const bool fornecedor = nome && f.fornecedor && Preenchido(f.filFor) && Preenchido(f.codFor);
    const bool marca = Preenchido(f.marcaInicia) || Preenchido(f.marcaContem);

    s.AdicionaLinha(QStringLiteral("SELECT CAST('F' AS CHAR(1)) AS REPLIC, IPR.REFPRO, IPR.REFBAS, TPR.DESPRE,"));
    // Flag, currency and price come twice: FLAG, MOEDA and PRECO keep the current values for
    // comparison, while FLGEST, CODMOE and PRECOV are the ones whose edited values the insert of
    // Programa binds.
    s.AdicionaLinha(QStringLiteral("       PRE.FLGEST AS FLAG, MOE.DESMOE AS MOEDA, PRE.PRECOV AS PRECO,"));
    s.AdicionaLinha(QStringLiteral("       PRE.FLGEST, PRE.CODMOE, PRE.PRECOV, CAST('F' AS CHAR(1)) AS ACASUG,"));
    s.AdicionaLinha(QStringLiteral("       PRECOPSICOLOGICO(PRE.PRECOV) AS PRESUG, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,"));
    s.AdicionaLinha(QStringLiteral("       PRE.ULTREA, PRE.FILPRE, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM,"));
    s.AdicionaLinha(QStringLiteral("       PRE.CODMOE AS CODMOEDA, IPR.PREPSI"));
    s.AdicionaLinha(QStringLiteral("  FROM TV_IPR IPR LEFT OUTER JOIN ZV_REL REL ON IPR.FILMAR = REL.FILPAR AND IPR.CODMAR = REL.CODPAR"));
    s.AdicionaLinha(QStringLiteral("       AND IPR.TIPMAR = REL.TIPPAR"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_CLI CLI ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_PRE PRE ON PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT"));
    s.AdicionaLinha(QStringLiteral("       AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_TPR TPR ON PRE.FILPRE = TPR.CODFIL AND PRE.CODPRE = TPR.CODPRE"));
    // Joined only for the supplier filter, whose WHERE condition then drops items without that
    // link. Joined without the filter, an item with several suppliers would list the same price
    // row several times.
    s.AdicionaLinhaSe(QStringLiteral("  LEFT OUTER JOIN ZV_PXF PXF ON PXF.FILMAT = IPR.FILMAT AND PXF.CODMAT = IPR.CODMAT"
                                     " AND PXF.CODCOR = IPR.CODCOR AND PXF.CODTAM = IPR.CODTAM"),
                      fornecedor);
    s.AdicionaLinhaSe(QStringLiteral(" INNER JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR"
                                     " AND MAR.ITEMAR = IPR.ITEMAR"),
                      marca);
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TD_MOE MOE ON PRE.CODMOE = MOE.CODTAB"));
    // The configuration's auxiliary product is never listed (a configuration without one
    // excludes nothing).
    s.AdicionaLinha(QStringLiteral(" WHERE (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) not in"));
    // COALESCE keeps nulls out of the list, since a null inside NOT IN makes the test unknown and
    // could hide unrelated rows. The subquery may be empty, and then the condition holds for every
    // row.
    s.AdicionaLinha(QStringLiteral("       (select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, Coalesce(CODCOR_AUX, 0),"
                                   " Coalesce(CODTAM_AUX, 0) from ZV_CFG where CODMAT_AUX IS NOT NULL)"));
    s.AdicionaLinha(QStringLiteral("   AND IPR.GRAATI = 'T'"));
    if (!f.filPre.isEmpty()) {
        s.AdicionaLinhaValor(QStringLiteral("   AND PRE.FILPRE = :FILPRE"), QStringLiteral("FILPRE"), f.filPre);
        s.AdicionaLinhaValor(QStringLiteral("   AND PRE.CODPRE = :CODPRE"), QStringLiteral("CODPRE"), f.codPre);
    }
    if (Preenchido(f.referencia))
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.REFPRO = :REFPRO"), QStringLiteral("REFPRO"), f.referencia.trimmed());
    if (nome) {
        if (Preenchido(f.inicia))
            s.AdicionaLinhaValor(QStringLiteral("   AND IPR.DESMAT LIKE :INICIA"), QStringLiteral("INICIA"), f.inicia + QLatin1Char('%'));
        if (Preenchido(f.especificacao))
            s.AdicionaLinhaValor(QStringLiteral("   AND IPR.ESPMAT LIKE :ESPMAT"), QStringLiteral("ESPMAT"),
                                 f.especificacao + QLatin1Char('%'));
        // Both texts are joined before the match, so it can span them: "CAMISA" followed by "AZUL"
        // is found by "SAAZ".
        if (Preenchido(f.contem))
            s.AdicionaLinhaValor(QStringLiteral("   AND NVL(IPR.DESMAT, '') || NVL(IPR.ESPMAT, '') LIKE :CONTEM"),
                                 QStringLiteral("CONTEM"), QLatin1Char('%') + f.contem + QLatin1Char('%'));
        if (Preenchido(f.divisao))
            s.AdicionaLinhaValor(QStringLiteral("   AND ITEDIV LIKE :ITEDIV"), QStringLiteral("ITEDIV"), f.divisao + QLatin1Char('%'));
        if (Preenchido(f.subdivisao))
            s.AdicionaLinhaValor(QStringLiteral("   AND ITESUB LIKE :ITESUB"), QStringLiteral("ITESUB"),
                                 f.subdivisao + QLatin1Char('%'));
        if (produtor)
            s.AdicionaLinhaValores(QStringLiteral("   AND IPR.FILMAR = :FILMAR  AND IPR.CODMAR = :CODMAR"),
                                   {{QStringLiteral("FILMAR"), f.filMar}, {QStringLiteral("CODMAR"), f.codMar}});
        if (fornecedor)
            s.AdicionaLinhaValores(QStringLiteral("   AND PXF.FILFOR = :FILFOR  AND PXF.CODFOR = :CODFOR"),
                                   {{QStringLiteral("FILFOR"), f.filFor}, {QStringLiteral("CODFOR"), f.codFor}});
        if (f.departamento)
            s.AdicionaLinhaValor(QStringLiteral("   AND IPR.DEPART = :DEPART"), QStringLiteral("DEPART"), f.codDepartamento);
        for (int i = 0; i < 4; ++i)
            if (f.classe[i])
                s.AdicionaLinhaValor(QStringLiteral("   AND IPR.CLASS%1 = :CLASS%1").arg(i + 1), QStringLiteral("CLASS%1").arg(i + 1),
                                     f.codClasse[i]);
    }
    if (Preenchido(f.marcaInicia))
        s.AdicionaLinhaValor(QStringLiteral("   AND MAR.DESMAR LIKE :MARINI"), QStringLiteral("MARINI"), f.marcaInicia + QLatin1Char('%'));
    if (Preenchido(f.marcaContem))
        s.AdicionaLinhaValor(QStringLiteral("   AND MAR.DESMAR LIKE :MARCON"), QStringLiteral("MARCON"),
                             QLatin1Char('%') + f.marcaContem + QLatin1Char('%'));
    // The range needs both bounds; with only one filled it is left out rather than taken as
    // open-ended. BETWEEN includes both ends, so 10 to 20 also finds 10.00 and 20.00.
    if (f.porValor && Preenchido(f.valorDe) && Preenchido(f.valorAte))
        s.AdicionaLinhaValores(QStringLiteral("   AND PRE.PRECOV BETWEEN :VALINI AND :VALFIM"),
                               {{QStringLiteral("VALINI"), Limite(f.valorDe)}, {QStringLiteral("VALFIM"), Limite(f.valorAte)}});
    s.AdicionaLinha(f.ordem == 1 ? QStringLiteral(" ORDER BY IPR.REFPRO")
                                 : QStringLiteral(" ORDER BY IPR.DESMAT,IPR.ESPMAT,IPR.ITEDIV,IPR.ITESUB"));
    qrDin_Grade->Open();
}

QVariant TdmReajManual::PrecoPsicologico(const QVariant& preco)
{
    TZQuery* q = qr_UsoGeral;
    q->Close();
    TSqlAdd s(q);
    s.AdicionaLinhaValor(QStringLiteral("SELECT PRECOPSICOLOGICO(CAST(:PRECO AS NUMERIC)) AS PRESUG FROM DUAL"),
                         QStringLiteral("PRECO"), preco);
    q->Open();
    const QVariant r = q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("PRESUG")).Value();
    q->Close();
    return r;
}

void TdmReajManual::Programa(const QString& filialUsuario, const QString& codigoUsuario)
{
    TZQuery* q = qrDin_Grade;
    // Settles an edit still in progress first, so that its post events mark the row; otherwise the
    // last change would be left out.
    q->CheckBrowseMode();
    // The new row takes its key and values from the grid row, the user as quoted literals, and
    // ULTREA from AGORA(), evaluated by the database.
    const QStringList insere = {
        QStringLiteral("INSERT INTO TW_PRE (FILPRE,CODPRE,FILMAT,CODMAT,CODCOR,CODTAM,FILUSU,CODUSU,FLGEST,CODMOE,PRECOV,ULTREA)"),
        QStringLiteral("VALUES (:FILPRE,:CODPRE,:FILMAT,:CODMAT,:CODCOR,:CODTAM,") + QuotedStr(filialUsuario) + QLatin1Char(',')
            + QuotedStr(codigoUsuario) + QStringLiteral(",:FLGEST,:CODMOE,:PRECOV,AGORA())")};
    up_Grade->SetSQL(ukModify, insere);
    up_Grade->SetSQL(ukInsert, insere);
    const int editado = q->IndiceCampo(kEditado);
    TTransacaoEscopo transacao(db_Rgpro);
    {
        // Unmodified rows are visited too, because a row edited back to its original values may
        // count as unmodified yet still carries the mark. The block makes tipos and lote end
        // before the commit.
        TTiposRegistro tipos(*q, rtUnmodified | rtModified);
        TZLoteComandos lote(db_Rgpro);
        q->PercorreRegistros([&](TZUpdateStatus) {
            if (q->FieldByName(kEditado).AsString() == QLatin1String("T"))
                q->AplicaRegistroPercorrido(ukInsert);
        });
        lote.Envia();
    }
    transacao.Commit();
    // Reached only after the commit: an earlier failure throws past these lines and leaves cached
    // edits and marks in place for another try.
    q->CommitUpdates();
    // Without this reset a second Programa would insert the same rows again and TemAlteracoes
    // would go on reporting them.
    for (int i = 0; i < q->RecordCount(); ++i)
        q->DefineValorMemoria(i, editado, QStringLiteral("F"));
}

bool TdmReajManual::TemAlteracoes() const
{
    const TZQuery* q = qrDin_Grade;
    if (!q->Active())
        return false;
    // An edit in progress has no mark yet, because the mark is only set after a post.
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        return true;
    const int editado = q->IndiceCampo(kEditado);
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, editado).toString() == QLatin1String("T"))
            return true;
    return false;
}

void TdmReajManual::AbandonaAlteracoes()
{
    if (qrDin_Grade->Active())
        qrDin_Grade->CancelUpdates();
    qrDin_Grade->Close();
}
