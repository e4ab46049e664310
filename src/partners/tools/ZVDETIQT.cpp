/*
 * Selects partners for a mailing, keeps a print mark on each row in memory and records the letters
 * or labels issued. AbreSelecao turns one set of criteria into the selection and its two debt
 * lists; Marca and FiltraMarcados then work on the VIRTUAL field of the open selection, and
 * RegistraCorrespondencias reads those same marks to insert rows into ZV_COR. The marks exist only
 * while the selection is open, so registration has to happen before it is closed or searched
 * again. The other queries feed look-up lists and small searches by key.
 */
#include "ZVDETIQT.h"

#include "ZVDHISPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMalaDiretaRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

// Holds the shared instance, created at the first call of CriaDmImprimeEtiquetas and set back to
// null when that instance is destroyed.
TdmImprimeEtiquetas* dmImprimeEtiquetas = nullptr;

TdmImprimeEtiquetas* CriaDmImprimeEtiquetas()
{
    if (!dmImprimeEtiquetas)
        dmImprimeEtiquetas = new TdmImprimeEtiquetas();
    return dmImprimeEtiquetas;
}

static TRegistraCriacaoInicial s_registro(330, "dmImprimeEtiquetas", [](QObject*) -> QObject* { return CriaDmImprimeEtiquetas(); });

namespace {
// Fields of the selection locked against editing. VIRTUAL is left out because Marca has to edit
// it.
const char* const kSomenteLeitura[] = {"NOME", "INSEST", "ENDERE", "CODCEP", "TELEFONE", "SIGEST", "NOMCID", "CONTAT", "BAIRRO",
                                       "COMPLE", "E_MAIL"};
}

TdmImprimeEtiquetas::TdmImprimeEtiquetas(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmImprimeEtiquetas"));
    qrDinEtiqueta = Nova("qrDinEtiqueta");
    qrDinEtiqueta->CachedUpdates = true;
    // The print marks live in the cache only: nothing of this selection is ever written.
    auto* up = new TZELVARUpdateSQL(this);
    up->setObjectName(QStringLiteral("upDinEtiqueta"));
    for (int kind : {ukModify, ukInsert, ukDelete})
        up->SetSQL(kind, {QStringLiteral("/* marcas de impressão ficam só na memória */")});
    qrDinEtiqueta->SetUpdateObject(up);
    qrFatAberto = Nova("qrFatAberto");
    qrFatAberto->CachedUpdates = true;
    qrCheques = Nova("qrCheques");
    qrCheques->CachedUpdates = true;
    // The false condition brings the column names of the table without loading a single partner.
    tp_cliente = Nova("tp_cliente", {QStringLiteral("select * from tp_cli where 1 = 0")});
    Categ1 = Nova("Categ1", {QStringLiteral("SELECT CODTAB, NOMCT1 FROM TD_CT1 WHERE CT1ATI = 'T' ORDER BY NOMCT1")});
    Categ2 = Nova("Categ2", {QStringLiteral("SELECT CODTAB, NOMCT2 FROM TD_CT2 WHERE CT2ATI = 'T' ORDER BY NOMCT2")});
    Categ3 = Nova("Categ3", {QStringLiteral("SELECT CODTAB, NOMCT3 FROM TD_CT3 WHERE CT3ATI = 'T' ORDER BY NOMCT3")});
    qrEnd = Nova("qrEnd", {QStringLiteral("SELECT SIGEST || ' - ' || NOMCID AS CIDADE, CODIGO FROM ZV_MUN ORDER BY CIDADE")});
    Regiao = Nova("Regiao", {QStringLiteral("SELECT CODTAB, REGIAO FROM TD_REG WHERE REGATI = 'T' ORDER BY REGIAO")});
    qrCC = Nova("qrCC", {QStringLiteral("SELECT CODTAB, DESCCC FROM TD_CCC ORDER BY DESCCC")});
    // MAX without GROUP BY yields exactly one row even if ZV_CFG is empty or has several, so the
    // CROSS JOIN neither loses nor repeats a row of TD_FID. COALESCE keeps a missing path or image
    // name from making the whole text null.
    qrFid = Nova("qrFid", {QStringLiteral("SELECT FID.CODTAB, FID.DESFID, FID.ATIFID, FID.PERFID,"),
                           QStringLiteral("       COALESCE(CFG.PATH_ARQUIVOS, '') || TO_PATH('/') || COALESCE(FID.IMGFID, '') AS IMGFID"),
                           QStringLiteral("  FROM TD_FID FID CROSS JOIN (SELECT MAX(PATH_ARQUIVOS) AS PATH_ARQUIVOS FROM ZV_CFG) CFG"),
                           QStringLiteral(" WHERE FID.ATIFID = 'T' ORDER BY FID.DESFID")});
    qrFormato = Nova("qrFormato", {QStringLiteral("SELECT CODTAB, TITCOR, RB_COR FROM TD_COR ORDER BY TITCOR")});
    qrBusca = Nova("qrBusca", {QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    // SEQUEN is filled in by the database, so this condition opens the table's columns as a buffer
    // for Append without reading the existing register.
    qrCorrespondencia = Nova("qrCorrespondencia", {QStringLiteral("SELECT * FROM ZV_COR WHERE SEQUEN IS NULL")});
    qrCorrespondencia->CachedUpdates = true;
    auto* upCor = new TZELVARUpdateSQL(this);
    upCor->setObjectName(QStringLiteral("upCorrespondencia"));
    // SEQUEN is given by the database.
    upCor->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_COR (CODFIL, TIPCOR, FILCLI, CODCLI, FILEND, NUMEND, CODCOR, DATOPE, DATIMP,"),
                             QStringLiteral("                    DATARC, CODARC)"),
                             QStringLiteral("VALUES (:CODFIL, :TIPCOR, :FILCLI, :CODCLI, :FILEND, :NUMEND, :CODCOR, :DATOPE, :DATIMP,"),
                             QStringLiteral("        :DATARC, :CODARC)")});
    // The OLD_ parameters hold the key as it was read, which locates the row whatever was edited
    // since.
    upCor->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_COR SET TIPCOR = :TIPCOR, FILCLI = :FILCLI, CODCLI = :CODCLI,"),
                             QStringLiteral("       FILEND = :FILEND, NUMEND = :NUMEND, CODCOR = :CODCOR, DATOPE = :DATOPE,"),
                             QStringLiteral("       DATIMP = :DATIMP, DATARC = :DATARC, CODARC = :CODARC"),
                             QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    upCor->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_COR WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrCorrespondencia->SetUpdateObject(upCor);
    // A refused registration is reported once, by the window, and rolled back whole.
    qrCorrespondencia->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
}

TdmImprimeEtiquetas::~TdmImprimeEtiquetas()
{
    // Only the shared instance clears the pointer; another one, built with its own owner, leaves
    // it alone.
    if (dmImprimeEtiquetas == this)
        dmImprimeEtiquetas = nullptr;
}

// Cached updates are not switched on here: the constructor does so for the selection, its two debt
// lists and the register, and the remaining queries are just read.
TZQuery* TdmImprimeEtiquetas::Nova(const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// Opens the table afresh on each call, so a column added meanwhile is seen. The names are copied
// before the query closes.
QStringList TdmImprimeEtiquetas::ColunasTpCli()
{
    tp_cliente->Close();
    tp_cliente->Open();
    const QStringList r = tp_cliente->NomesCamposDados();
    tp_cliente->Close();
    return r;
}

void TdmImprimeEtiquetas::AbreSelecao(const TCriteriosMalaDireta& criterios)
{
    // Discards the old marks and the filter before the statement is replaced.
    FechaSelecao();
    TdmHistParc::Aplica(qrDinEtiqueta, MontaSqlMalaDireta(criterios, ColunasTpCli()));
    qrDinEtiqueta->Open();
    for (const char* n : kSomenteLeitura)
        if (TZField* f = qrDinEtiqueta->FindField(QString::fromLatin1(n)))
            f->ReadOnly = true;
    // The selection is already open at this point. If a debt list fails, all three are closed so
    // that partners are not shown without their debts, and the original error goes on to the
    // caller.
    try {
        AbreFaturasAbertas(criterios);
        AbreChequesDevolvidos(criterios);
    } catch (...) {
        FechaSelecao();
        throw;
    }
}

// The debts are found from the criteria and not from the rows of the selection, so both must
// receive the same criteria to speak of the same partners.
void TdmImprimeEtiquetas::AbreFaturasAbertas(const TCriteriosMalaDireta& criterios)
{
    TdmHistParc::Aplica(qrFatAberto, MontaSqlFaturasAbertas(criterios));
    qrFatAberto->Open();
    ConfiguraCampoNumerico(&qrFatAberto->FieldByName(QStringLiteral("DIVIDA")), 12, 2, false, 0);
}

void TdmImprimeEtiquetas::AbreChequesDevolvidos(const TCriteriosMalaDireta& criterios)
{
    TdmHistParc::Aplica(qrCheques, MontaSqlChequesDevolvidos(criterios));
    qrCheques->Open();
    ConfiguraCampoNumerico(&qrCheques->FieldByName(QStringLiteral("VLRCHE")), 12, 2, false, 0);
}

void TdmImprimeEtiquetas::FechaSelecao()
{
    // Pending marks are cancelled while the query is still active, and the filter is switched off
    // so that the next selection starts with all its rows visible.
    for (TZQuery* q : {qrDinEtiqueta, qrFatAberto, qrCheques}) {
        if (q->Active() && q->UpdatesPending())
            q->CancelUpdates();
        q->SetFiltered(false);
        q->Close();
    }
}

void TdmImprimeEtiquetas::AbreListas()
{
    // Closing first forces a new read, so changes made in the tables show up. qrFid is not opened
    // here.
    for (TZQuery* q : {Categ1, Categ2, Categ3, qrEnd, Regiao, qrCC, qrFormato}) {
        q->Close();
        q->Open();
    }
}

QString TdmImprimeEtiquetas::NomeParceiro(const QString& filcli, const QString& codcli)
{
    qrBusca->Close();
    qrBusca->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli.trimmed());
    qrBusca->ParamByName(QStringLiteral("CODCLI")).SetAsString(PreencheCodigoParceiro(codcli));
    qrBusca->Open();
    const QString nome = qrBusca->IsEmpty() ? QString() : qrBusca->FieldByName(QStringLiteral("NOMCLI")).AsString();
    qrBusca->Close();
    return nome;
}

// Mode 1 marks, 0 unmarks and any other value inverts: T, F, F becomes F, T, T. When inverting,
// anything other than "T" becomes "T".
void TdmImprimeEtiquetas::Marca(int modo)
{
    TZQuery* q = qrDinEtiqueta;
    if (!q->Active())
        return;
    q->DisableControls();
    // The destructor turns the controls back on even when Edit or Post raises; otherwise the
    // screen would stay frozen.
    struct Retoma {
        TZQuery* q;
        ~Retoma() { q->EnableControls(); }
    } retoma{q};
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(QStringLiteral("VIRTUAL"));
        const QString novo = modo == 1 ? QStringLiteral("T") : modo == 0 ? QStringLiteral("F")
                                                               : (f.AsString() == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"));
        // Rows that already hold the wanted value are not edited, which avoids needless pending
        // updates.
        if (f.AsString() == novo)
            continue;
        q->Edit();
        f.SetAsString(novo);
        q->Post();
    }
    q->First();
}

void TdmImprimeEtiquetas::FiltraMarcados(bool filtra)
{
    for (TZQuery* q : {qrDinEtiqueta}) {
        if (filtra) {
            // The handler is set before the filter goes on and removed after it goes off. It tests
            // for "not F", as RegistraCorrespondencias does, so the rows shown are those
            // considered for registration.
            q->OnFilterRecord = [](TZQuery& d) { return d.FieldByName(QStringLiteral("VIRTUAL")).AsString() != QLatin1String("F"); };
            q->SetFiltered(true);
        } else {
            q->SetFiltered(false);
            q->OnFilterRecord = nullptr;
        }
    }
}

QString TdmImprimeEtiquetas::ArquivoFormato(int codigo)
{
    // Reads the table directly, not the qrFormato list, which may be older. An unknown code and a
    // blank file name both give an empty text.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT RB_COR FROM TD_COR WHERE CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetAsInteger(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RB_COR")).AsString().trimmed();
}

int TdmImprimeEtiquetas::CodigoFormato(const QString& titulo)
{
    // Opens the list on demand but does not refresh it: a title added later is found after
    // AbreListas has run again.
    if (!qrFormato->Active())
        qrFormato->Open();
    const QVariant v = qrFormato->Lookup({QStringLiteral("TITCOR")}, {titulo}, QStringLiteral("CODTAB"));
    return v.isNull() ? -1 : v.toInt();
}

// Works in two stages: the marked rows are first appended to the cache of qrCorrespondencia, then
// sent to the database together. With nothing to register it returns 0.
int TdmImprimeEtiquetas::RegistraCorrespondencias(int codigoFormato, const QString& filialUsuario)
{
    TZQuery* sel = qrDinEtiqueta;
    TZQuery* cor = qrCorrespondencia;
    // Declared before the transaction, so it is destroyed after it: on an error the transaction
    // ends first, then the unsent inserts are dropped. On success nothing is pending and it just
    // closes the query.
    struct Fecha {
        TZQuery* q;
        ~Fecha()
        {
            if (q->Active() && q->UpdatesPending())
                q->CancelUpdates();
            q->Close();
        }
    } fecha{cor};
    cor->Close();
    cor->Open();
    int n = 0;
    if (sel->Active()) {
        sel->DisableControls();
        struct Retoma {
            TZQuery* q;
            ~Retoma() { q->EnableControls(); }
        } retoma{sel};
        for (sel->First(); !sel->Eof(); sel->Next()) {
            if (sel->FieldByName(QStringLiteral("VIRTUAL")).AsString() == QLatin1String("F"))
                continue;
            const QString filcli = sel->FieldByName(QStringLiteral("FILCLI")).AsString();
            const QString codcli = sel->FieldByName(QStringLiteral("CODCLI")).AsString();
            TZField& filend = sel->FieldByName(QStringLiteral("FILEND"));
            TZField& numend = sel->FieldByName(QStringLiteral("NUMEND"));
            // Incomplete rows are passed over without an error and are not counted: five marked
            // rows, one of them without NUMEND, return 4.
            if (filcli.trimmed().isEmpty() || codcli.trimmed().isEmpty() || filend.IsNull() || numend.IsNull())
                continue;
            cor->Append();
            cor->FieldByName(QStringLiteral("CODFIL")).SetAsString(filialUsuario);
            cor->FieldByName(QStringLiteral("FILCLI")).SetAsString(filcli);
            cor->FieldByName(QStringLiteral("CODCLI")).SetAsString(codcli);
            // The address key is copied as a variant, with no conversion through text.
            cor->FieldByName(QStringLiteral("FILEND")).SetValue(filend.Value());
            cor->FieldByName(QStringLiteral("NUMEND")).SetValue(numend.Value());
            cor->FieldByName(QStringLiteral("CODCOR")).SetAsInteger(codigoFormato);
            cor->FieldByName(QStringLiteral("DATOPE")).SetAsDateTime(ObtemDataHoraServidor());
            cor->FieldByName(QStringLiteral("TIPCOR")).SetAsString(QStringLiteral("O"));
            cor->FieldByName(QStringLiteral("DATIMP")).SetAsDateTime(ObtemDataHoraServidor());
            cor->Post();
            ++n;
        }
        sel->First();
    }
    // The order matters: ApplyUpdates sends the inserts inside the transaction, Commit makes them
    // permanent, and only then does CommitUpdates clear the cache. Clearing it earlier would treat
    // the rows as saved even if Commit failed.
    TTransacaoEscopo t(m_conexao);
    cor->ApplyUpdates();
    t.Commit();
    cor->CommitUpdates();
    return n;
}
