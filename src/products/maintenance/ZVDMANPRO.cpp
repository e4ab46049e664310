/*
 * Creates the datasets of the product maintenance, ties each editable set to the object that
 * writes it back, and answers small look-ups for the window. The constructor makes the connection
 * first, then the sets, then their update objects, since each step uses the one before. An edit
 * stays in its set's cache until the save passes it through the update object to the table. Sets
 * on db_ManPro need ConectaBanco first, while the look-ups use the main connection and do not
 * depend on it. Balance rows get one extra step: posting a changed cost marks the row for
 * recalculation.
 */
#include "ZVDMANPRO.h"

#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUParametrosConexao.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TdmManPro* dmManPro = nullptr;

TdmManPro* CriaDmManPro()
{
    // The instance has no owner. If it is deleted, the destructor clears the global and the next
    // call here makes a new one.
    if (!dmManPro)
        dmManPro = new TdmManPro();
    return dmManPro;
}

// The lambda goes through CriaDmManPro instead of using new, so start-up takes over an instance
// that an earlier caller already made. The QObject it receives is ignored.
static TRegistraCriacaoInicial s_registro(300, "dmManPro", [](QObject*) -> QObject* { return CriaDmManPro(); });

namespace {

TZQuery* NovaConsulta(const char* nome, TZConnection* conexao, QObject* dono, const QStringList& sql = {})
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    q->setObjectName(q->Name);
    for (const QString& linha : sql)
        q->SQL().Add(linha);
    return q;
}

// A result set: its own connection, changes kept until the save, rows found again by `chave`.
TZQuery* NovoConjunto(const char* nome, TZConnection* conexao, QObject* dono, const char* chave)
{
    TZQuery* q = NovaConsulta(nome, conexao, dono);
    q->CachedUpdates = true;
    // Key names are separated by semicolons here, unlike the comma lists that Lista splits for the
    // update objects.
    q->KeyFields = QString::fromLatin1(chave);
    return q;
}

// Skipping empty parts makes "" an empty list instead of a list with one empty name, which the
// default of semConferencia relies on. Names are not trimmed, so the lists must hold no spaces:
// "A,B" gives A and B, but "A, B" would give " B".
QStringList Lista(const char* nomes) { return QString::fromLatin1(nomes).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// The update object of a set: a modify of `colunas` by the old values of `chaves`, nothing else.
// Columns the set reads through an expression (a default for null) are written but never
// compared with what is stored.
TZELVARUpdateSQL* NovaAtualizacao(const char* nome, TZQuery* ds, const char* tabela, const char* chaves,
                                  const char* colunas, const char* semConferencia = "")
{
    // The update object gets the same parent as its set, so both are freed with the module.
    auto* up = new TZELVARUpdateSQL(ds->parent());
    up->setObjectName(QString::fromLatin1(nome));
    ds->SetUpdateObject(up);
    up->GeraComandos(QString::fromLatin1(tabela), Lista(chaves), Lista(colunas));
    // The insert and delete texts must be cleared after GeraComandos, which would otherwise leave
    // whatever it generated for them in place.
    up->InsertSQL().Clear();
    up->DeleteSQL().Clear();
    // A null read through a default differs from what is stored. If a stored null is read as 0, a
    // comparison with 0 never matches the null, and the modify would find no row to change.
    up->ColunasSemConferencia = Lista(semConferencia);
    return up;
}

// A row in one of these states has not been posted, so its typed values are not yet among the
// cached changes. TemAlteracoes and FechaConjuntos therefore test for it separately.
bool EmEdicao(const TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}

} // namespace

QString TextoMargemSubstituicao(qint64 codmar, double margem)
{
    // Two digits is the minimum width, not a limit: codmar 8 gives "09", 11 gives "12" and 99
    // gives "100". The last % in the pattern is plain text, not a placeholder.
    return QStringLiteral("Margem %1: %2%").arg(codmar + 1, 2, 10, QLatin1Char('0')).arg(FormatFloat(QStringLiteral("0.##"), margem));
}

TdmManPro::TdmManPro(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmManPro"));
    db_ManPro = new TZConnection(this);
    db_ManPro->setObjectName(QStringLiteral("db_ManPro"));
    // The sets must exist before CriaAtualizacoes runs, because it reads each set's parent and
    // attaches the update object to it.
    CriaConjuntos();
    CriaAtualizacoes();
    CriaConsultas();
}

TdmManPro::~TdmManPro()
{
    // Only the instance held by the global clears it, so destroying another TdmManPro leaves
    // dmManPro valid.
    if (dmManPro == this)
        dmManPro = nullptr;
}

void TdmManPro::CriaConjuntos()
{
    qrDin_ProdutoGra = NovoConjunto("qrDin_ProdutoGra", db_ManPro, this, "FILMAT;CODMAT;CODCOR;CODTAM");
    qrDin_Produto = NovoConjunto("qrDin_Produto", db_ManPro, this, "FILMAT;CODMAT");
    qrDin_Saldo = NovoConjunto("qrDin_Saldo", db_ManPro, this, "CODFIL;FILMAT;CODMAT;CODCOR;CODTAM;CODMUL");
    // The handler runs before the row is posted, so the flags it sets enter the cache together
    // with the edited values and are saved with them. The set is a child of this object, which
    // keeps the captured pointer valid while the set lives.
    qrDin_Saldo->BeforePost = [this](TZQuery& ds) { qrDin_SaldoBeforePost(ds); };
    qrDin_Fornecedor = NovoConjunto("qrDin_Fornecedor", db_ManPro, this, "FILMAT;CODMAT;CODCOR;CODTAM;FILFOR;CODFOR");
    qrDin_RefFor = NovoConjunto("qrDin_RefFor", db_ManPro, this, "FILMAT;SEQUEN");
    // OLDREF is a second copy of the reference under another name. It still shows the value read
    // after REFFOR has been edited, and up_RefFor does not write it.
    qrDin_RefFor->SQL().Add(QStringLiteral("SELECT REF.*, REF.REFFOR AS OLDREF"));
    qrDin_RefFor->SQL().Add(QStringLiteral("FROM ZV_REF REF"));
    qrDin_RefFor->SQL().Add(QStringLiteral("WHERE REF.FILMAT = :FILMAT AND REF.CODMAT = :CODMAT"));
    qrDin_RefFor->SQL().Add(QStringLiteral("  AND REF.CODCOR = :CODCOR AND REF.CODTAM = :CODTAM"));
    qrDin_RefFor->SQL().Add(QStringLiteral("  AND REF.FILFOR = :FILFOR AND REF.CODFOR = :CODFOR"));
    qrDin_RefFor->SQL().Add(QStringLiteral("ORDER BY REF.REFFOR"));
    qrDin_Precos = NovoConjunto("qrDin_Precos", db_ManPro, this, "FILPRE;SEQUEN");
    qrDin_Impostos = NovoConjunto("qrDin_Impostos", db_ManPro, this, "FILMAT;CODMAT;ESTADO;REGESP");
    qrDin_ImpostosFornecedor = NovoConjunto("qrDin_ImpostosFornecedor", db_ManPro, this, "CODFIL;SEQUEN");
    qr_NCM = NovaConsulta("qr_NCM", db_ManPro, this,
                          {QStringLiteral("SELECT CODNCM, NOMNCM, FLGATI"), QStringLiteral("FROM ZV_NCM"),
                           QStringLiteral("WHERE CODNCM = :CODNCM")});
}

void TdmManPro::CriaAtualizacoes()
{
    up_ProGra = NovaAtualizacao(
        "up_ProGra", qrDin_ProdutoGra, "ZV_GRA", "FILMAT,CODMAT,CODCOR,CODTAM",
        "PESLIQ,PESBRU,PROMOC,MINQTD,PTOQTD,QTDREP,DESIDE,DESMAX,LOCALI,PERLUC,PERCOM,TEMREP,TIPVAL,VALIDA,VOLUNI,"
        "FORLIN,PREPSI,MARKUP,PRECOM,ICMCUS,IPICUS,OUTCUS,PERFRE,ICMTIP,DACCUS,AFICUS,ORICUS,FILPED,NUMPED,ITEPED,"
        "ALIFRE,VOLUME,CUSREP,ULTBAS,MVACOM,PREFIS,DESTAQ,ALTURA,LARGUR,PROFUN,REFPRO,VALCON,UNIDAD,UNIFOR,USABON,"
        "QTDBON,FILRES,PERTOLREP,VLRTOLREP,PERIND,QTDMUL,ENVECO,IMGGRU,MAXPAR,CUSFRE,BALTAR",
        "ALIFRE,DACCUS,AFICUS,ICMTIP,ORICUS,ICMCUS,IPICUS,OUTCUS,PERFRE,VOLUME");
    // FILMAT and CODMAT are both key and written columns. The row is found by their old values,
    // and ColunasSomenteLeitura lists them so that the grid keeps them locked.
    up_Pro = NovaAtualizacao(
        "up_Pro", qrDin_Produto, "ZV_PRO", "FILMAT,CODMAT",
        "FILMAT,CODMAT,REFBAS,DESMAT,ESPMAT,DESWEB,SIGNAT,DESECF,DEPART,TIPPRO,FLGSER,SUGSER,PERSER,CLASS1,CLASS2,"
        "CLASS3,CLASS4,FILCLA,SEQCLA,FILMAR,CODMAR,BRINDE,ETIQUE,CLSXYZ,CLSABC,CODCTR,CONTRO,CODLPC,CODSAZ,DATCAD,"
        "MONTAR,CODMON,TIPDOC,ENTREG,NUMEXT,DECIMA,BALSIM,VALEST,TERASS,RESIPI,RESIRR,SUBFED,ISEPIS,RETCOF,ICMFED,"
        "ARRTRU,IIPTPR,CODANP,COD_EX,SITIPI,SITPIS,SITCOF,CODSRV,CODFPS,ITEMAR,DESECO,VLRPIS,VLRCOF,TIPMPB,VENPIS,"
        "VENCOF,FILCTA_VENEST,SEQCTA_VENEST,TIPCTA_VENEST,FILCTA_COMEST,SEQCTA_COMEST,TIPCTA_COMEST,ORIPRO,OBSMPB,"
        "CODRGC,DESFRE,SUBFRE,USALOT,SITPISCOM,SITCOFCOM,CODNCM,CODNIV,CODIMG,OBIMEI,CONFER,ESTCHE,CODENQ,CODCES,"
        "VENPISIMP,VENCOFIMP,PER_II,FOR060");
    // CAL_CM and ATU_CM must stay in this list. qrDin_SaldoBeforePost sets them, and without them
    // here the mark would not reach ZV_SAL, so RecalculaCustoMedioPendente would not find the row.
    // SEQUEN is part of this key though not of the set's KeyFields, so the statement of the set
    // has to read it.
    up_Sal = NovaAtualizacao("up_Sal", qrDin_Saldo, "ZV_SAL", "CODFIL,SEQUEN,FILMAT,CODMAT,CODCOR,CODTAM,CODMUL",
                             "INI_CM,VLR_CM,QTD_CM,VLRCMG,QTDREP,PTOPED,QTDMIN,LOCAL1,LOCAL2,LOCAL3,CAL_CM,ATU_CM,FAZCMP,"
                             "FLGATI,MOT_CM,QTDMAX");
    // TIPFOR belongs to the key here but not to the set's KeyFields, so the set must read it as
    // well for the modify to find its row.
    up_For = NovaAtualizacao("up_For", qrDin_Fornecedor, "ZV_PXF", "FILMAT,CODMAT,CODCOR,CODTAM,FILFOR,CODFOR,TIPFOR",
                             "PERICM,PERIPI,REPASE,ORICUS,PRECOM,ICMCUS,IPICUS,OUTCUS,PERFRE,ICMTIP,DACCUS,AFICUS,ALIFRE,"
                             "ULTBAS,MVACOM,PRESIM,DACSIM,FRESIM",
                             "ORICUS,PRECOM,PERFRE");
    up_RefFor = NovaAtualizacao("up_RefFor", qrDin_RefFor, "ZV_REF", "FILMAT,SEQUEN", "REFFOR");
    up_Pre = NovaAtualizacao("up_Pre", qrDin_Precos, "ZV_PRE", "FILPRE,SEQUEN", "PRECOV,MARKUP,MULTIP,PERLUC,DESIDE");
    up_Imp = NovaAtualizacao("up_Imp", qrDin_Impostos, "ZV_IUF", "FILMAT,CODMAT,ESTADO,REGESP",
                             "SUBTRI,LUCSUB,RESICM,INSAGR,CALSUB,REDALI,REDESP,REDUC1,REDUC2,REDUME,PERSRV,DUMMY,CODCFP,"
                             "MVAVEN,MVAC07,MVAC12,REDSIM,FLGRED,REGESPIMP,REDICM,REDINT,PERFCP,MVAC04,CODFIS,CODTRI,ICMISE");
    up_ImpFor = NovaAtualizacao("up_ImpFor", qrDin_ImpostosFornecedor, "ZV_IFO", "CODFIL,SEQUEN",
                                "FLGSUB,ICMTIP,PERIPI,PERICM_INT_ORIG,PERICM_INT_DEST,PERICM_FOR_DEST,REDICM,"
                                "FLGRED_ICM_P_ST,PERMVA,ORIPRO");
}

void TdmManPro::CriaConsultas()
{
    // The null connection, here and in the queries below, selects the session's main connection,
    // so these look-ups can open while db_ManPro is disconnected.
    CFG = NovaConsulta("CFG", nullptr, this,
                       {QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4, NOME_CLASSIFICACAO"), QStringLiteral("FROM ZV_CFG")});
    Marca = NovaConsulta("Marca", nullptr, this,
                         {QStringLiteral("SELECT NOMCLI"), QStringLiteral("FROM TV_MAR"), QStringLiteral("WHERE FILCLI = :FILMAR"),
                          QStringLiteral("AND CODCLI = :CODMAR")});
    Substituido = NovaConsulta("Substituido", nullptr, this,
                               {QStringLiteral("SELECT SBT.CODMAR, SBT.MARGEM"),
                                QStringLiteral("FROM TD_FIL FIL INNER JOIN ZV_IDF IDF ON FIL.CODFIL = IDF.CODLOJ"),
                                QStringLiteral("INNER JOIN TV_SBT SBT ON SBT.ESTADO = FIL.UFLOJA"), QStringLiteral("ORDER BY 1")});
    qr_MarcaProdutor = NovaConsulta("qr_MarcaProdutor", nullptr, this,
                                    {QStringLiteral("SELECT FILMAR, CODMAR, ITEMAR, DESMAR"), QStringLiteral("FROM ZV_MAR"),
                                     QStringLiteral("ORDER BY DESMAR")});
    // Both account look-ups share this text but are separate queries, so each keeps its own
    // current row. The cast gives the function's result a fixed maximum length as a column.
    const QStringList contas{QStringLiteral("SELECT CODFIL, SEQUEN, TIPCTA, cast(COD_TITCTA(CODFIL, SEQUEN) as varchar(255)) as titcta"),
                             QStringLiteral("FROM ZV_CTA"), QStringLiteral("WHERE TIPCTA = 'G'"),
                             QStringLiteral("AND USOCTA = 'O'"), QStringLiteral("ORDER BY titcta")};
    qr_CTA_VENEST = NovaConsulta("qr_CTA_VENEST", nullptr, this, contas);
    qr_CTA_COMEST = NovaConsulta("qr_CTA_COMEST", nullptr, this, contas);
    // The inner join means a supplier whose FILCLI has no row in TD_FIL is not returned, and
    // AbreFornecedor then answers false for it.
    qrCliente = NovaConsulta("qrCliente", nullptr, this,
                             {QStringLiteral("SELECT FORN.FILCLI, FORN.CODCLI, FORN.NOMCLI, FORN.ULTNOM, FIL.NOMFIL"),
                              QStringLiteral("FROM TV_FOR FORN INNER JOIN TD_FIL FIL ON FIL.CODFIL = FORN.FILCLI"),
                              QStringLiteral("WHERE FORN.FILCLI = :PFILCLI"), QStringLiteral("AND FORN.CODCLI = :PCODCLI")});
    qrOrigem = NovaConsulta("qrOrigem", nullptr, this,
                            {QStringLiteral("SELECT CODINT, DESDOM as DESORI FROM ZV_DOM"), QStringLiteral("WHERE CODARQ = 'ICO'"),
                             QStringLiteral("AND NOMCPO = 'CODORI'"), QStringLiteral("ORDER BY CODINT")});
    Qr_Classi = NovaConsulta("Qr_Classi", nullptr, this, {QStringLiteral("SELECT DESCLA, CODFIL, SEQUEN FROM ZV_CLA"),
                                                         QStringLiteral("ORDER BY DESCLA")});
    qr_Produtor = NovaConsulta("qr_Produtor", nullptr, this,
                               {QStringLiteral("SELECT FILCLI,CODCLI,NOMCLI as PRODUTOR FROM TV_MAR"), QStringLiteral("ORDER BY NOMCLI")});
    qr_ANP = NovaConsulta("qr_ANP", nullptr, this,
                          {QStringLiteral("SELECT NOMANP || ' - (' || CODANP|| ')' AS NOME_ANP, CODANP"), QStringLiteral("FROM ZV_ANP")});
}

// A new member of the enum needs its case here before TemAlteracoes can take it, because that
// method uses the returned pointer without testing it for null.
TZQuery* TdmManPro::Conjunto(TConjuntoManPro c) const
{
    switch (c) {
    case TConjuntoManPro::Grade: return qrDin_ProdutoGra;
    case TConjuntoManPro::Produto: return qrDin_Produto;
    case TConjuntoManPro::Saldo: return qrDin_Saldo;
    case TConjuntoManPro::Fornecedor: return qrDin_Fornecedor;
    case TConjuntoManPro::Precos: return qrDin_Precos;
    case TConjuntoManPro::Impostos: return qrDin_Impostos;
    case TConjuntoManPro::ImpostosFornecedor: return qrDin_ImpostosFornecedor;
    }
    return nullptr;
}

// These names lock grid cells and do not limit the save. ORICUS, for example, is listed for the
// grade set yet is also among the columns of up_ProGra, so a change made to it by code can still
// be written. An empty list locks nothing.
QStringList TdmManPro::ColunasSomenteLeitura(TConjuntoManPro c)
{
    switch (c) {
    case TConjuntoManPro::Grade: return Lista("REFBAS,DESMAT,ITEDIV,ITESUB,ESPMAT,NOMCLI,ULTNOM,MARCA,SIGNAT,ORICUS,DOCUME,DATA");
    case TConjuntoManPro::Produto: return Lista("REFBAS,CODMAT,FILMAT,SIGNAT");
    case TConjuntoManPro::Saldo: return Lista("CODFIL,REFBAS,REFPRO,ITEDIV,ITESUB,SIGNAT,DESMAT,ESPMAT,DESMUL");
    case TConjuntoManPro::Fornecedor:
        return Lista("REFBAS,REFPRO,DESMAT,ITEDIV,ITESUB,ESPMAT,NOMCLI,ULTNOM,MARCA,ORICUS,DOCUME,DATA,CLASS1,CLASS2,"
                     "CLASS3,CLASS4,REFFOR");
    case TConjuntoManPro::Precos: return {};
    case TConjuntoManPro::Impostos: return Lista("REFBAS,DESMAT,ESPMAT,NOMEST");
    case TConjuntoManPro::ImpostosFornecedor: return Lista("FILFOR,CODFOR,UF_ORI,NOMCLI,ULTNOM,REFBAS,DESMAT,ESPMAT,TIPMPB");
    }
    return {};
}

void TdmManPro::ConectaBanco(const QString& servidor)
{
    // While the connection is open, servidor is ignored. To move to another server, call
    // DesconectaBanco first.
    if (!db_ManPro->Connected())
        ConectaBancoSQLDirect(db_ManPro, servidor, true);
}

void TdmManPro::DesconectaBanco()
{
    // The sets are closed while their connection is still up, and unsaved edits are dropped
    // without a question. A caller that wants to keep them must ask TemAlteracoes and save before
    // this.
    FechaConjuntos();
    qr_NCM->Close();
    if (db_ManPro->Connected())
        db_ManPro->Disconnect();
}

void TdmManPro::FechaConjuntos()
{
    for (TZQuery* q : {qrDin_ProdutoGra, qrDin_Produto, qrDin_Saldo, qrDin_Fornecedor, qrDin_RefFor, qrDin_Precos,
                       qrDin_Impostos, qrDin_ImpostosFornecedor}) {
        // Cancelling first drops the half-typed row, so Close starts from a set that is no longer
        // in edit.
        if (EmEdicao(q))
            q->Cancel();
        q->Close();
    }
}

bool TdmManPro::TemAlteracoes(std::initializer_list<TConjuntoManPro> conjuntos) const
{
    for (TConjuntoManPro c : conjuntos) {
        const TZQuery* q = Conjunto(c);
        // Active is tested first, so a closed set counts as unchanged. The edit test catches a row
        // still being typed, and UpdatesPending catches rows posted but not saved. An empty list
        // of sets gives false.
        if (q->Active() && (EmEdicao(q) || q->UpdatesPending()))
            return true;
    }
    return false;
}

void TdmManPro::AbreSeFechado(TZQuery* q)
{
    // A set that is already open keeps the rows it has. To read fresh data, close it first.
    if (!q->Active())
        q->Open();
}

// ------------------------------------------------------------------ look-ups

QString TdmManPro::NomeClasse(int n) const
{
    // CFG is not opened here: until the caller opens it, each class name comes back empty, just
    // like a class that is not configured. The range test keeps n to the columns CFG selects, so 2
    // reads CLASS2 and 5 gives an empty text.
    if (n < 1 || n > 4 || !CFG->Active() || CFG->IsEmpty())
        return QString();
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

QString TdmManPro::NomeClassificacao()
{
    // A local query is used because the database does the capitalising, so "LINHA DE PRODUTO"
    // becomes "Linha De Produto". It also makes the result independent of whether CFG is open.
    TZQuery q;
    q.SQL().Add(QStringLiteral("SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO"));
    q.SQL().Add(QStringLiteral("FROM ZV_CFG"));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
}

QString TdmManPro::DescricaoClasse(const QString& filial, const QString& sequencia)
{
    TZQuery q;
    q.SQL().Add(QStringLiteral("SELECT CLA.DESCLA"));
    q.SQL().Add(QStringLiteral("FROM ZV_CLA CLA"));
    q.SQL().Add(QStringLiteral(" WHERE CLA.CODFIL = :CODFIL"));
    q.SQL().Add(QStringLiteral("   AND CLA.SEQUEN = :SEQUEN"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESCLA")).AsString();
}

QString TdmManPro::NomeParceiro(const QString& filial, const QString& codigo)
{
    TZQuery q;
    q.SQL().Add(QStringLiteral("SELECT CLI.NOMCLI"));
    q.SQL().Add(QStringLiteral("FROM ZV_CLI CLI"));
    q.SQL().Add(QStringLiteral("WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI"));
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOMCLI")).AsString();
}

QString TdmManPro::NomeProdutor(const QString& filial, const QString& codigo)
{
    // Marca is shared and stays open on the new producer, so a caller still reading the previous
    // one loses that row. Closing it first makes the next Open run with the new parameters.
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILMAR")).SetAsString(filial);
    Marca->ParamByName(QStringLiteral("CODMAR")).SetAsString(codigo);
    Marca->Open();
    return Marca->IsEmpty() ? QString() : Marca->FieldByName(QStringLiteral("NOMCLI")).AsString();
}

// The query is left open on purpose of its callers: after true, the supplier's name and branch can
// be read from qrCliente until the next call replaces them.
bool TdmManPro::AbreFornecedor(const QString& filial, const QString& codigo)
{
    qrCliente->Close();
    qrCliente->ParamByName(QStringLiteral("PFILCLI")).SetAsString(filial);
    qrCliente->ParamByName(QStringLiteral("PCODCLI")).SetAsString(codigo);
    qrCliente->Open();
    return !qrCliente->IsEmpty();
}

QVector<QPair<QString, qint64>> TdmManPro::MargensSubstituicao()
{
    // Closing before opening reads the margins again on each call, so changes made in the table
    // since the last call appear in the list.
    Substituido->Close();
    Substituido->Open();
    QVector<QPair<QString, qint64>> itens;
    for (Substituido->First(); !Substituido->Eof(); Substituido->Next()) {
        const qint64 codmar = Substituido->FieldByName(QStringLiteral("CODMAR")).AsInteger();
        const double margem = Substituido->FieldByName(QStringLiteral("MARGEM")).AsFloat();
        itens.append({TextoMargemSubstituicao(codmar, margem), codmar});
    }
    // The loop ends past the last row. Going back to the first leaves the still open query on a
    // valid entry for whoever reads it next.
    Substituido->First();
    return itens;
}

QStringList TdmManPro::EstadosFiliais()
{
    TZQuery q;
    // There is no ORDER BY, so the order of the states is up to the database, and a caller that
    // needs a fixed order must sort the list.
    q.SQL().Add(QStringLiteral("SELECT DISTINCT UFLOJA"));
    q.SQL().Add(QStringLiteral("  FROM TD_FIL"));
    q.Open();
    QStringList estados;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString uf = q.FieldByName(QStringLiteral("UFLOJA")).AsString().trimmed();
        if (!uf.isEmpty())
            estados << uf;
    }
    q.Close();
    return estados;
}

// ------------------------------------------------------------------ balance rows

void TdmManPro::qrDin_SaldoBeforePost(TZQuery& ds)
{
    // The statement of the set must supply an OLD_ column for each of the four names below,
    // holding the value as read. If VLR_CM was read as 10 and is now 12, the row is marked, while
    // an edit of LOCAL1 alone leaves both flags as they are.
    bool alterado = false;
    for (const char* nome : {"INI_CM", "QTD_CM", "VLR_CM", "VLRCMG"}) {
        const QString campo = QString::fromLatin1(nome);
        if (ds.FieldByName(campo).AsString() != ds.FieldByName(QStringLiteral("OLD_") + campo).AsString())
            alterado = true;
    }
    // Returning here does not undo an earlier mark. A row posted with 12 and then set back to 10
    // before the save matches its OLD_ copy again, but keeps ATU_CM 'F' and the empty CAL_CM from
    // the first post.
    if (!alterado)
        return;
    ds.FieldByName(QStringLiteral("CAL_CM")).Clear();
    // 'F' is the value ExpressoesPendentes looks for, so once saved, a row with CODMUL 0 is picked
    // up by the next recalculation of its branch.
    ds.FieldByName(QStringLiteral("ATU_CM")).SetAsString(QStringLiteral("F"));
}
