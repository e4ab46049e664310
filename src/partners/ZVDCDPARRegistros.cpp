// TdmParceiro: the duplicate-row check that the partner tabs run after a row is posted, and
// the credit-score look-ups.
#include "ZVDCDPAR.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"

namespace {

// Puts the current row of `q` back as it was before its last post: a new row goes away, an
// edited one gets its previous values. The dataset's own rules see Revertendo() meanwhile (the
// rule that called the check is still running: it is not replaced).
void ReverteRegistro(TZQuery* q)
{
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    if (q->IsEmpty())
        return;
    if (q->UpdateStatus() == TZUpdateStatus::usInserted) {
        q->Delete();
        return;
    }
    q->Edit();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& f = q->Fields(i);
        if (f.FieldKind != TZFieldKind::fkData || f.ReadOnly)
            continue;
        const QVariant antigo = f.OldValue();
        if (f.Value() != antigo)
            f.SetValue(antigo);
    }
    q->Post();
}

} // namespace

bool TdmParceiro::VerificaRegistroDuplicado(TZQuery* q, const QStringList& chaves, const QStringList& obrigatorios,
                                            const QString& descricao)
{
    if (m_revertendo || !q->Active() || q->IsEmpty())
        return false;
    struct Guarda {
        bool& b;
        ~Guarda() { b = false; }
    } guarda{m_revertendo};
    m_revertendo = true;
    QStringList valores;
    for (const QString& chave : chaves) {
        const QString valor = q->FieldByName(chave).AsString().trimmed();
        if (valor.isEmpty()) {
            ReverteRegistro(q);
            return false;
        }
        valores << valor;
    }
    for (const QString& campo : obrigatorios) {
        TZField* f = q->FindField(campo);
        if (!f) {
            ReverteRegistro(q);
            return false;
        }
        if (f->IsNull() || f->AsString().trimmed().isEmpty()) {
            ReverteRegistro(q);
            return false;
        }
    }
    // The rows with the same key values, the posted one included.
    int iguais = 0;
    q->DisableControls();
    const TZBookmark marca = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        bool igual = true;
        for (int i = 0; i < chaves.size() && igual; ++i)
            igual = q->FieldByName(chaves[i]).AsString().trimmed() == valores[i];
        if (igual)
            ++iguais;
    }
    q->GotoBookmark(marca);
    q->EnableControls();
    if (iguais > 1) {
        MostraMensagem(descricao + QStringLiteral(" já existe! Será apagado."), QStringLiteral("Erro"), 0);
        ReverteRegistro(q);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Credit score

QList<TPontoCredito> TdmParceiro::PontosCreditScore(const QString& filcli, const QString& codcli)
{
    QList<TPontoCredito> pontos;
    TZQuery* q = qrDin_Pontos;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("Select * from tv_cre_pon"));
    sql.AdicionaFormatoSql(QStringLiteral("where filcli = '%s'"), true, {filcli});
    sql.AdicionaFormatoSql(QStringLiteral("and codcli = '%s'"), true, {codcli});
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        pontos << TPontoCredito{static_cast<int>(q->FieldByName(QStringLiteral("NIVEL")).AsInteger()),
                                q->FieldByName(QStringLiteral("DESCRI")).AsString(),
                                q->FieldByName(QStringLiteral("PONTOS")).AsString()};
    q->Close();
    return pontos;
}

void TdmParceiro::AbreSugestoes(const QString& filcli, const QString& codcli)
{
    qrSugestoes->Close();
    qrSugestoes->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrSugestoes->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qrSugestoes->Open();
}

bool TdmParceiro::DividaCpf(const QString& numdoc, Currency& divida)
{
    divida = Currency();
    TZQuery* q = qrDin_Funcoes;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("Select DIVIDA FROM TV_RES_001 WHERE NUMDOC = :NUMDOC"), QStringLiteral("NUMDOC"),
                           numdoc.trimmed());
    q->Open();
    const bool achou = !q->IsEmpty();
    if (achou)
        divida = q->FieldByName(QStringLiteral("DIVIDA")).AsCurrency();
    q->Close();
    return achou;
}

// ---------------------------------------------------------------------------------------
// Contacts and spouse

int TdmParceiro::MaiorNumeroContato(const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT GREATEST(COALESCE(MAX(NUMCON), 0), COALESCE(MAX(SEQCON), 0)) AS NUMCON FROM ZV_CON"));
    sql.AdicionaLinhaValores(QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    q.Open();
    return q.IsEmpty() ? 0 : static_cast<int>(q.Fields(0).AsInteger());
}

QString TdmParceiro::TipoPessoaParceiro(const QString& filcli, const QString& codcli)
{
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    sql.AdicionaLinhaValores(QStringLiteral("SELECT FLGTIP FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"),
                             {{QStringLiteral("FILCLI"), filcli}, {QStringLiteral("CODCLI"), codcli}});
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

QStringList TdmParceiro::OutrosComConjuge(const QString& filcon, const QString& codcon, const QString& filcli,
                                          const QString& codcli)
{
    QStringList nomes;
    qr_VerCon->Close();
    qr_VerCon->ParamByName(QStringLiteral("FILCON")).SetValue(filcon);
    qr_VerCon->ParamByName(QStringLiteral("CODCON")).SetValue(codcon);
    qr_VerCon->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qr_VerCon->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qr_VerCon->Open();
    for (qr_VerCon->First(); !qr_VerCon->Eof(); qr_VerCon->Next())
        nomes << qr_VerCon->FieldByName(QStringLiteral("NOME")).AsString();
    qr_VerCon->Close();
    return nomes;
}

bool TdmParceiro::AbreDadosConjuge(const QString& filcon, const QString& codcon)
{
    qr_DadosCon->Close();
    qr_DadosCon->ParamByName(QStringLiteral("FILCLI")).SetValue(filcon);
    qr_DadosCon->ParamByName(QStringLiteral("CODCLI")).SetValue(codcon);
    qr_DadosCon->Open();
    return !qr_DadosCon->IsEmpty();
}

// ---------------------------------------------------------------------------------------
// Vehicles

QStringList TdmParceiro::RomaneiosDaPlaca(const QString& placa)
{
    QStringList romaneios;
    TZQuery q(m_conexao);
    TSqlAdd sql(q);
    // The load list's number (NUMROM) is its sequence within the branch.
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL, NUMROM AS SEQUEN FROM ZV_ROM"));
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE UPPER(PLACAS) = :PLACAS"), QStringLiteral("PLACAS"), placa.toUpper());
    sql.AdicionaLinha(QStringLiteral(" ORDER BY CODFIL, NUMROM"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        romaneios << q.FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('/')
                         + q.FieldByName(QStringLiteral("SEQUEN")).AsString().trimmed();
    return romaneios;
}

bool TdmParceiro::AbreVeiculoDaPlaca(const QString& placa)
{
    if (qrDinVei->Active() && qrDinVei->UpdatesPending())
        qrDinVei->CancelUpdates();
    qrDinVei->Close();
    qrDinVei->ParamByName(QStringLiteral("PLACAS")).SetValue(placa);
    qrDinVei->Open();
    return !qrDinVei->IsEmpty();
}
