// TdmParceiro: the write of a partner (GravaParceiroBanco), the role rows and the look-ups
// the partner check asks before it.
#include "ZVDCDPAR.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QRegularExpression>

namespace {

bool EmEdicao(TZQuery* q)
{
    return q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert);
}

QVariant Texto(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// A name read from the catalogue, used as an identifier: letters, digits and _ $ # only.
bool NomeSeguro(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return re.match(nome).hasMatch();
}

// Writes the pending rows of the kinds given, each with its own statement, the rows the
// filter hides included.
void Escreve(TZQuery* q, int tipos)
{
    if (!q->Active())
        return;
    if (EmEdicao(q))
        q->Post();
    TTiposRegistro so(*q, tipos);
    q->PercorreRegistros([&](TZUpdateStatus s) {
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

// Personalised columns: a text column of a written row that holds nothing is stored as one
// blank, as the suite's readers of TP_CLI and TP_END expect; dates and numbers stay null.
void BrancoNosTextosVazios(TZQuery* q, const QStringList& chaves)
{
    if (!q->Active())
        return;
    if (EmEdicao(q))
        q->Post();
    const bool filtrado = q->Filtered();
    q->SetFiltered(false);
    for (q->First(); !q->Eof(); q->Next()) {
        const TZUpdateStatus s = q->UpdateStatus();
        if (s != TZUpdateStatus::usInserted && s != TZUpdateStatus::usModified)
            continue;
        bool editou = false;
        for (const QString& nome : q->NomesCamposDados()) {
            TZField& f = q->FieldByName(nome);
            if (chaves.contains(nome.toUpper()) || f.DataType() != QMetaType::QString || f.ReadOnly)
                continue;
            if (f.IsNull() || f.AsString().trimmed().isEmpty()) {
                if (!editou) {
                    q->Edit();
                    editou = true;
                }
                f.SetValue(QStringLiteral(" "));
            }
        }
        if (editou)
            q->Post();
    }
    q->SetFiltered(filtrado);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Roles

void TdmParceiro::MapeiaReferenciasPapel(QList<TReferenciaPapel>& mapa)
{
    if (!mapa.isEmpty() && !mapa.first().filial.isEmpty())
        return;
    mapa.clear();
    TZQuery* q = UsoGeral;
    q->Close();
    TSqlAdd sql(q);
    if (m_conexao && m_conexao->Provider() == TZProvider::Oracle) {
        sql.AdicionaLinha(QStringLiteral("SELECT FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME,"));
        sql.AdicionaLinha(QStringLiteral("       SUBSTR(FKCOL.COLUMN_NAME, 1, 10) AS COLUNA_FILHA,"));
        sql.AdicionaLinha(QStringLiteral("       SUBSTR(PKCOL.COLUMN_NAME, 1, 10) AS COLUNA_PAI"));
        sql.AdicionaLinha(QStringLiteral("  FROM ALL_CONSTRAINTS PKCON"));
        sql.AdicionaLinha(QStringLiteral("  JOIN ALL_CONSTRAINTS FKCON ON FKCON.R_CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME"));
        sql.AdicionaLinha(QStringLiteral("   AND FKCON.OWNER = PKCON.OWNER AND FKCON.CONSTRAINT_TYPE = CapsLock('R')"));
        sql.AdicionaLinha(QStringLiteral("  JOIN ALL_CONS_COLUMNS FKCOL ON FKCOL.CONSTRAINT_NAME = FKCON.CONSTRAINT_NAME"));
        sql.AdicionaLinha(QStringLiteral("   AND FKCOL.OWNER = FKCON.OWNER"));
        sql.AdicionaLinha(QStringLiteral("  JOIN ALL_CONS_COLUMNS PKCOL ON PKCOL.CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME"));
        sql.AdicionaLinha(QStringLiteral("   AND PKCOL.POSITION = FKCOL.POSITION AND PKCOL.OWNER = PKCON.OWNER"));
        sql.AdicionaLinha(QStringLiteral(" WHERE PKCON.CONSTRAINT_TYPE = capslock('P')"));
        sql.AdicionaLinha(QStringLiteral("   AND PKCON.TABLE_NAME = capslock('ZV_REL')"));
        sql.AdicionaLinha(QStringLiteral("   AND PKCON.OWNER = (SELECT USUADM FROM ZV_IDF)"));
        sql.AdicionaLinha(QStringLiteral(" ORDER BY FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME, FKCOL.POSITION"));
    } else {
        // The PostgreSQL catalogue: every foreign key of the schema's tables whose referenced
        // index is the primary key of ZV_REL, column by column in key order.
        sql.AdicionaLinha(QStringLiteral("SELECT UPPER(FKT.RELNAME) AS TABLE_NAME, UPPER(FKCON.CONNAME) AS CONSTRAINT_NAME,"));
        sql.AdicionaLinha(QStringLiteral("       SUBSTR(UPPER(FKCOL.ATTNAME), 1, 10) AS COLUNA_FILHA,"));
        sql.AdicionaLinha(QStringLiteral("       SUBSTR(UPPER(PKCOL.ATTNAME), 1, 10) AS COLUNA_PAI"));
        sql.AdicionaLinha(QStringLiteral("  FROM PG_CONSTRAINT FKCON"));
        sql.AdicionaLinha(QStringLiteral("  JOIN PG_CONSTRAINT PKCON ON PKCON.CONRELID = FKCON.CONFRELID AND PKCON.CONTYPE = 'p'"));
        sql.AdicionaLinha(QStringLiteral("   AND PKCON.CONINDID = FKCON.CONINDID"));
        sql.AdicionaLinha(QStringLiteral("  JOIN PG_CLASS FKT ON FKT.OID = FKCON.CONRELID"));
        sql.AdicionaLinha(QStringLiteral("  CROSS JOIN LATERAL UNNEST(FKCON.CONKEY, FKCON.CONFKEY) WITH ORDINALITY AS K(FILHA, PAI, POSICAO)"));
        sql.AdicionaLinha(QStringLiteral("  JOIN PG_ATTRIBUTE FKCOL ON FKCOL.ATTRELID = FKCON.CONRELID AND FKCOL.ATTNUM = K.FILHA"));
        sql.AdicionaLinha(QStringLiteral("  JOIN PG_ATTRIBUTE PKCOL ON PKCOL.ATTRELID = FKCON.CONFRELID AND PKCOL.ATTNUM = K.PAI"));
        sql.AdicionaLinha(QStringLiteral(" WHERE FKCON.CONTYPE = 'f'"));
        sql.AdicionaLinha(QStringLiteral("   AND FKCON.CONFRELID = CAST('ZV_REL' AS REGCLASS)"));
        sql.AdicionaLinha(QStringLiteral(" ORDER BY 1, 2, K.POSICAO"));
    }
    q->Open();
    const QString filpar = AjustaNomeBanco(QStringLiteral("FILPAR")).toUpper();
    const QString codpar = AjustaNomeBanco(QStringLiteral("CODPAR")).toUpper();
    const QString tippar = AjustaNomeBanco(QStringLiteral("TIPPAR")).toUpper();
    const auto completa = [](const ::TReferenciaPapel& r) {
        return !r.filial.isEmpty() && !r.codigo.isEmpty() && !r.tipo.isEmpty();
    };
    TReferenciaPapel atual;
    QString restricao;
    bool primeira = true;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nome = q->FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString();
        if (primeira || nome != restricao) {
            if (!primeira && completa(atual)) {
                if (mapa.size() >= 60)
                    break;
                mapa << atual;
            }
            atual = TReferenciaPapel();
            atual.tabela = q->FieldByName(QStringLiteral("TABLE_NAME")).AsString();
            restricao = nome;
            primeira = false;
        }
        const QString pai = q->FieldByName(QStringLiteral("COLUNA_PAI")).AsString().toUpper();
        const QString filha = q->FieldByName(QStringLiteral("COLUNA_FILHA")).AsString();
        if (pai == filpar)
            atual.filial = filha;
        else if (pai == codpar)
            atual.codigo = filha;
        else if (pai == tippar)
            atual.tipo = filha;
    }
    if (!primeira && completa(atual) && mapa.size() < 60)
        mapa << atual;
    q->Close();
}

bool TdmParceiro::PapelMovimentado(const TReferenciaPapel& ref, const QString& filial, const QString& codigo,
                                   QChar letra)
{
    for (const QString& nome : {ref.tabela, ref.filial, ref.codigo, ref.tipo})
        if (!NomeSeguro(nome))
            return false;
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT 1 AS EXISTE FROM DUAL WHERE EXISTS ("));
    sql.AdicionaLinha(QStringLiteral("  SELECT 1 FROM ") + ref.tabela);
    sql.AdicionaLinhaValor(QStringLiteral("   WHERE ") + ref.filial + QStringLiteral(" = :FILIAL"),
                           QStringLiteral("FILIAL"), filial);
    sql.AdicionaLinhaValor(QStringLiteral("     AND ") + ref.codigo + QStringLiteral(" = :CODIGO"),
                           QStringLiteral("CODIGO"), codigo);
    sql.AdicionaLinhaValor(QStringLiteral("     AND ") + ref.tipo + QStringLiteral(" = :TIPO)"), QStringLiteral("TIPO"),
                           QString(letra));
    q.Open();
    return !q.IsEmpty();
}

void TdmParceiro::GravaPapel(bool marcado, const QString& filpar, const QString& codpar, QChar letra)
{
    TZQuery* rel = Rel;
    rel->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    if (rel->Active() && rel->UpdatesPending())
        rel->CancelUpdates();
    rel->Close();
    rel->ParamByName(QStringLiteral("FILPAR")).SetValue(filpar);
    rel->ParamByName(QStringLiteral("CODPAR")).SetValue(codpar);
    rel->ParamByName(QStringLiteral("TIPPAR")).SetValue(QString(letra));
    rel->Open();
    if (marcado && rel->IsEmpty()) {
        rel->Insert();
        rel->FieldByName(QStringLiteral("FILPAR")).SetValue(filpar);
        rel->FieldByName(QStringLiteral("CODPAR")).SetValue(codpar);
        rel->FieldByName(QStringLiteral("TIPPAR")).SetValue(QString(letra));
        rel->Post();
    } else if (!marcado && !rel->IsEmpty()) {
        rel->Delete();
    }
    if (rel->UpdatesPending())
        rel->ApplyUpdates();
}

// ---------------------------------------------------------------------------------------
// Look-ups of the check

double TdmParceiro::SaldoBonus(const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT COALESCE(SUM(BON.VLRLAN), 0) AS SALDO FROM ZV_BON BON"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE BON.FILCLI = :FILCLI AND BON.CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    sql.AdicionaLinha(QStringLiteral("   AND BON.DATRES IS NULL"));
    sql.AdicionaLinha(QStringLiteral("   AND TRUNC(ADD_DAY(BON.DATOPE, (SELECT COALESCE(MAX(DIAS_BONUS), 0) FROM ZV_CFG)))"));
    sql.AdicionaLinha(QStringLiteral("       >= TRUNC(AGORA())"));
    sql.AdicionaLinha(QStringLiteral("   AND BON.DATOPE >= (SELECT COALESCE(MAX(DATA_BONUS),"));
    sql.AdicionaLinha(QStringLiteral("                             TO_DATE('01/01/1900', 'DD/MM/YYYY')) FROM ZV_CFG)"));
    q.Open();
    return q.FieldByName(QStringLiteral("SALDO")).AsFloat();
}

bool TdmParceiro::CodigoAlternativoEmUso(const QString& codext, const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CODEXT FROM ZV_CLI WHERE CODEXT = :CODEXT"), QStringLiteral("CODEXT"), codext);
    sql.AdicionaLinhaValor(QStringLiteral("   AND FILCLI || CODCLI <> :CHAVE"), QStringLiteral("CHAVE"), filcli + codcli);
    q.Open();
    return !q.IsEmpty();
}

bool TdmParceiro::DocumentoEmUso(const QString& numdoc, const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT FILCLI, CODCLI FROM ZV_CLI WHERE NUMDOC = :NUMDOC"), QStringLiteral("NUMDOC"),
                           numdoc);
    sql.AdicionaLinhaValor(QStringLiteral("   AND FILCLI || CODCLI <> :CHAVE"), QStringLiteral("CHAVE"), filcli + codcli);
    q.Open();
    return !q.IsEmpty();
}

bool TdmParceiro::DocumentoConjugeEmUso(const QString& doccon, const QString& filcon, const QString& codcon)
{
    if (doccon.trimmed().isEmpty())
        return false;
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT FILCLI, CODCLI FROM ZV_CLI WHERE NUMDOC = :NUMDOC"), QStringLiteral("NUMDOC"),
                           doccon.trimmed());
    sql.AdicionaLinhaValor(QStringLiteral("   AND FILCLI || CODCLI <> :CHAVE"), QStringLiteral("CHAVE"), filcon + codcon);
    q.Open();
    return !q.IsEmpty();
}

QString TdmParceiro::ObtemMotivoInativacao(int codigo)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT DESINA FROM TD_INA WHERE CODTAB = :CODTAB"), QStringLiteral("CODTAB"), codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESINA")).AsString();
}

bool TdmParceiro::BuscaEnd(const QVariant& tipend, QString& usoend, QString& dupend)
{
    usoend.clear();
    dupend.clear();
    if (tipend.isNull() || tipend.toString().trimmed().isEmpty())
        return false;
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT USOEND, DUPEND FROM TD_END WHERE CODTAB = :CODTAB"), QStringLiteral("CODTAB"),
                           tipend);
    q.Open();
    if (q.IsEmpty())
        return false;
    usoend = q.FieldByName(QStringLiteral("USOEND")).AsString();
    dupend = q.FieldByName(QStringLiteral("DUPEND")).AsString();
    return true;
}

// ---------------------------------------------------------------------------------------
// The save

// What the steps of GravaParceiroBanco share: the partner's key and its spouse's, the
// datasets written (their updates are committed after the transaction), the contact that
// receives the slips (written after the contacts) and whether the change marker was set.
struct TdmParceiro::TGravacaoBanco {
    TGravacaoBanco(TdmParceiro* d, const TGravacao& gravacao) : dm(d), g(gravacao), cli(d->Clientes) {}
    TdmParceiro* dm;
    const TGravacao& g;
    TZQuery* cli;
    QString filcli, codcli, filcon, codcon;
    QList<TZQuery*> gravados;
    QVariant conbol;
    bool marcou = false;

    TZField& f(const char* n) const { return cli->FieldByName(QString::fromLatin1(n)); }
    void aplica(TZQuery* q)
    {
        if (!q->Active())
            return;
        if (EmEdicao(q))
            q->Post();
        if (q->UpdatesPending()) {
            q->ApplyUpdates();
            gravados << q;
        }
    }
    void escreve(TZQuery* q, int tipos)
    {
        if (!q->Active())
            return;
        Escreve(q, tipos);
        gravados << q;
    }
    void direto(const QString& texto, std::initializer_list<std::pair<QString, QVariant>> valores) const
    {
        TZQuery q(dm->m_conexao);
        TSqlAdd sql(q);
        sql.AdicionaLinhaValores(texto, valores);
        q.ExecSQL();
    }
};

void TdmParceiro::GravaParceiroBanco(const TGravacao& g)
{
    TGravacaoBanco s(this, g);
    if (s.cli->State() == TZDataSetState::dsBrowse)
        s.cli->Edit();
    s.filcli = s.f("FILCLI").AsString();
    s.codcli = s.f("CODCLI").AsString();

    const QVariant conbolDigitado = s.f("CONBOL").Value();
    const QVariant signatDigitado = s.f("SIGNAT").Value();
    try {
        TTransacaoEscopo transacao(*m_conexao);

        // Bank accounts, inside the transaction: a failed save leaves none of them written.
        s.aplica(qr_cbp);

        GravaVinculosConjuge(s); // 1
        PreparaLinhaParceiro(s); // 2 to 6
        GravaParceiroContatos(s); // 7 to 9
        GravaVeiculosSpc(s); // 10, 11
        GravaPersonalizadosPapeis(s); // 12 to 14
        GravaLimitesContaCorrente(s); // 15 to 19
        GravaCreditoComplementos(s); // 20 to 24
        // 25.
        transacao.Commit();
    } catch (...) {
        // The typed data stay for a retry: the values the save set aside or stepped return.
        if (s.conbol.isValid() || s.marcou) {
            if (s.cli->State() == TZDataSetState::dsBrowse)
                s.cli->Edit();
            if (s.conbol.isValid())
                s.f("CONBOL").SetValue(conbolDigitado);
            if (s.marcou)
                s.f("SIGNAT").SetValue(signatDigitado);
        }
        throw;
    }
    for (TZQuery* q : s.gravados)
        if (q->Active())
            q->CommitUpdates();
}

void TdmParceiro::GravaVinculosConjuge(TGravacaoBanco& s)
{
    // 1. Spouse links: nobody else keeps the new spouse; the former spouse lets go.
    s.filcon = s.f("FILCON").AsString().trimmed();
    s.codcon = s.f("CODCON").AsString();
    const auto soltaOutros = [&] {
        s.direto(QStringLiteral("UPDATE ZV_CLI SET FILCON = NULL, CODCON = NULL"
                              " WHERE FILCON = :FILCON AND CODCON = :CODCON AND FILCLI || CODCLI <> :CHAVE"),
               {{QStringLiteral("FILCON"), s.filcon}, {QStringLiteral("CODCON"), s.codcon},
                {QStringLiteral("CHAVE"), s.filcon + s.codcon}});
    };
    if (s.g.novo) {
        if (!s.filcon.isEmpty() && !s.codcon.trimmed().isEmpty())
            soltaOutros();
    } else {
        const QString filAntigo = s.f("FILCON").OldValue().toString().trimmed();
        const QString codAntigo = s.f("CODCON").OldValue().toString();
        if (filAntigo + codAntigo != s.filcon + s.codcon && !codAntigo.trimmed().isEmpty())
            s.direto(QStringLiteral("UPDATE ZV_CLI SET FILCON = NULL, CODCON = NULL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                   {{QStringLiteral("FILCLI"), filAntigo}, {QStringLiteral("CODCLI"), codAntigo}});
        if (!s.codcon.trimmed().isEmpty())
            soltaOutros();
    }
}

void TdmParceiro::PreparaLinhaParceiro(TGravacaoBanco& s)
{
    // 2. Change date and marker.
    if (s.cli->State() == TZDataSetState::dsBrowse)
        s.cli->Edit();
    s.f("ATU_EM").SetValue(ObtemDataHoraServidor());
    AtualizaSignat(true, s.f("SIGNAT"));
    s.marcou = true;
    // 3. An empty identification is stored as null.
    if (s.f("NUMDOC").AsString().trimmed().isEmpty() && !s.f("NUMDOC").IsNull())
        s.f("NUMDOC").Clear();
    // 4. The contact that receives the slips is written after the contacts.
    if (!s.f("CONBOL").IsNull() && s.f("CONBOL").AsInteger() != 0) {
        s.conbol = s.f("CONBOL").Value();
        s.f("CONBOL").Clear();
    }
    // 6. Empty dates are stored as null.
    for (const char* c : {"DATNAS", "DATA01", "DATA02", "DATA03"})
        if (s.f(c).AsString().trimmed().isEmpty() && !s.f(c).IsNull())
            s.f(c).Clear();
}

void TdmParceiro::GravaParceiroContatos(TGravacaoBanco& s)
{
    // 7.
    for (TZQuery* q : {Clientes, qr_clixfil, Parentes, qr_RFC})
        s.aplica(q);
    // 8.
    if (s.conbol.isValid())
        s.direto(QStringLiteral("UPDATE ZV_CLI SET CONBOL = :CONBOL WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
               {{QStringLiteral("CONBOL"), s.conbol}, {QStringLiteral("FILCLI"), s.filcli},
                {QStringLiteral("CODCLI"), s.codcli}});
    // 9.
    s.aplica(Enderecos);
}

void TdmParceiro::GravaVeiculosSpc(TGravacaoBanco& s)
{
    // 10. Vehicles: a plate taken over from another partner leaves that partner first.
    if (qrDinVei->Active() && (EmEdicao(qrDinVei) || qrDinVei->UpdatesPending()))
        s.aplica(qrDinVei);
    // Only a plate a vehicle row still holds: a transfer undone (the row cancelled,
    // deleted or given another plate) leaves the other partner's vehicle alone.
    for (const QString& placa : s.g.placasTransferidas)
        if (Veiculo->Active() && !Veiculo->Lookup({QStringLiteral("PLACAS")}, {placa}, QStringLiteral("PLACAS")).isNull())
            s.direto(QStringLiteral("DELETE FROM ZV_VEI WHERE PLACAS = :PLACAS AND FILCLI || CODCLI <> :CHAVE"),
                   {{QStringLiteral("PLACAS"), placa}, {QStringLiteral("CHAVE"), s.filcli + s.codcli}});
    s.escreve(Veiculo, rtInserted | rtModified | rtDeleted);
    // 11. Credit-protection data of a natural person.
    if (s.f("FLGTIP").AsInteger() == 0 && SPC->Active()) {
        if (SPC->State() == TZDataSetState::dsBrowse && !SPC->IsEmpty())
            SPC->Edit();
        if (EmEdicao(SPC)) {
            if (SPC->FieldByName(QStringLiteral("CODCLI")).AsString() != s.codcli) {
                SPC->FieldByName(QStringLiteral("FILCLI")).SetValue(s.filcli);
                SPC->FieldByName(QStringLiteral("CODCLI")).SetValue(s.codcli);
            }
            const char* const meses[] = {"ATUMES", "MORMES", "CASMES", "ANTMES"};
            for (int i = 0; i < s.g.mesesSpc.size() && i < 4; ++i)
                if (TZField* m = SPC->FindField(QString::fromLatin1(meses[i]));
                    m && (m->IsNull() ? s.g.mesesSpc[i] != 0 : m->AsInteger() != s.g.mesesSpc[i]))
                    m->SetValue(s.g.mesesSpc[i]);
            if (SPC->Modified() || SPC->State() == TZDataSetState::dsInsert)
                SPC->Post();
            else
                SPC->Cancel();
        }
        s.aplica(SPC);
    }
}

void TdmParceiro::GravaPersonalizadosPapeis(TGravacaoBanco& s)
{
    // 12, 13. Personalised columns of the partner and of its addresses.
    BrancoNosTextosVazios(ClienteTP, {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")});
    s.aplica(ClienteTP);
    BrancoNosTextosVazios(EnderecoTP, {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("CODFIL"),
                                       QStringLiteral("NUMEND")});
    s.aplica(EnderecoTP);
    // 14. Roles: a role that cannot be written is reported and the save goes on.
    for (int i = 0; i < s.g.papeis.size() && i < 10; ++i) {
        const QChar letra = QLatin1Char(LetrasPapeis[i]);
        const bool marcado = s.g.papeis[i];
        ExecutaPassoTolerado(
            m_conexao, [&] { GravaPapel(marcado, s.filcli, s.codcli, letra); },
            [&](const Exception& e) {
                if (Rel->Active() && Rel->UpdatesPending())
                    Rel->CancelUpdates();
                if (s.g.erroPapel)
                    s.g.erroPapel(e);
            });
    }
}

void TdmParceiro::GravaLimitesContaCorrente(TGravacaoBanco& s)
{
    // 15. Current-account limits (the removed ones go below, bearers first).
    s.escreve(qrlim, rtInserted | rtModified);
    // 16. Removed bearer rows.
    for (const QString& chave : s.g.itensApagados) {
        const QStringList k = chave.split(QLatin1Char('|'));
        if (k.size() < 2)
            continue;
        QrApagaItemChv->Close();
        QrApagaItemChv->ParamByName(QStringLiteral("OLD_CODFIL")).SetValue(k[0]);
        QrApagaItemChv->ParamByName(QStringLiteral("OLD_SEQUEN")).SetValue(k[1]);
        QrApagaItemChv->ExecSQL();
    }
    // 17. Removed limits: their bearers, then the limit.
    for (const QString& chave : s.g.limitesApagados) {
        const QStringList k = chave.split(QLatin1Char('|'));
        if (k.size() < 3)
            continue;
        for (TZQuery* q : {QrApagaItem, QryApagaLimite}) {
            q->Close();
            q->ParamByName(QStringLiteral("OLD_FILCLI")).SetValue(k[0]);
            q->ParamByName(QStringLiteral("OLD_CODCLI")).SetValue(k[1]);
            q->ParamByName(QStringLiteral("OLD_TIPCCC")).SetValue(k[2]);
            q->ExecSQL();
        }
    }
    // 18. Bearers per branch, every row whatever the filter shows (the removed ones went
    // in step 16).
    s.escreve(qr_limxfil, rtInserted | rtModified);
    // 19.
    for (TZQuery* q : {qrdxc, qrdoe, qrdru})
        s.aplica(q);
}

void TdmParceiro::GravaCreditoComplementos(TGravacaoBanco& s)
{
    // 20. Credit score of the partner and of the spouse.
    if (ConfigTexto(QStringLiteral("CREDIT_SCORE")) == QLatin1String("T") && s.f("FLGTIP").AsInteger() == 0) {
        AtualizaLimitesCreditScore(s.filcli, s.codcli);
        if (!s.filcon.isEmpty() && !s.codcon.trimmed().isEmpty())
            AtualizaLimitesCreditScore(s.filcon, s.codcon);
    }
    // 21. The credit limit as the sum of the current-account limits.
    if (ConfigTexto(QStringLiteral("LIMCREDITO_SOMALIM")) == QLatin1String("T"))
        s.direto(QStringLiteral("UPDATE ZV_CLI SET VALOR1 = (SELECT COALESCE(SUM(LIMCCC), 0) FROM ZV_LIM"
                              " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI)"
                              " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
               {{QStringLiteral("FILCLI"), s.filcli}, {QStringLiteral("CODCLI"), s.codcli}});
    // 22 to 24.
    for (TZQuery* q : {qrBonus, qrEndPref, qrDesCon})
        s.aplica(q);
}
