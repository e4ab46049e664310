/*
 * Turns a set of search criteria into the list of registered correspondence and writes back the
 * receipt data edited on it. MontaSqlRegAR yields the statement and its parameters, Abre loads
 * them into qr_DinAR, edits wait in that query's cache, and Grava sends them in one transaction.
 * Lista and PegaChave borrow the shared query qr_UsoGeral and close it once the values are read. A
 * new Abre drops whatever was not yet written, so Grava has to come first.
 */
#include "ZVDREGAR.h"

#include "ZVDHISPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmRegAR* dmRegAR = nullptr;

// Made on the first call, without an owner. The destructor clears the pointer, so a call after
// destruction builds a new module.
TdmRegAR* CriaDmRegAR()
{
    if (!dmRegAR)
        dmRegAR = new TdmRegAR();
    return dmRegAR;
}

static TRegistraCriacaoInicial s_registro(330, "dmRegAR", [](QObject*) -> QObject* { return CriaDmRegAR(); });

TSqlHistorico MontaSqlRegAR(const TFiltroRegAR& f)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    const auto par = [&r](const char* nome, const QVariant& v) { r.parametros << qMakePair(QString::fromLatin1(nome), v); };
    // The inner joins drop a correspondence that lacks its partner, address or TD_COR row; a
    // missing receipt type or region only leaves nulls. An address with CODCEP 80000 and no CODLOG
    // shows 80000-. WHERE 1=1 lets each criterion below start with AND.
    l << QStringLiteral("SELECT CLI.NOMCLI, CLI.ULTNOM, COALESCE(ENE.CODCEP,'') || '-' || COALESCE(ENE.CODLOG,'') AS CEP,")
      << QStringLiteral("       ENE.ENDERE, ENE.COMPLE, ENE.NUMERO, ENE.BAIRRO, ENE.NOMCID, ENE.SIGEST,")
      << QStringLiteral("       COR.CODFIL, COR.SEQUEN, DCOR.TITCOR, DARC.DESARC, COR.DATOPE, COR.DATIMP, COR.DATARC,")
      << QStringLiteral("       DREG.REGIAO, COR.CODARC")
      << QStringLiteral("  FROM ZV_COR COR")
      << QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = COR.FILCLI AND CLI.CODCLI = COR.CODCLI")
      << QStringLiteral(" INNER JOIN ZV_END ENE ON ENE.FILCLI = COR.FILCLI AND ENE.CODCLI = COR.CODCLI")
      << QStringLiteral("                      AND ENE.CODFIL = COR.FILEND AND ENE.NUMEND = COR.NUMEND")
      << QStringLiteral(" INNER JOIN TD_COR DCOR ON DCOR.CODTAB = COR.CODCOR")
      << QStringLiteral("  LEFT OUTER JOIN TD_ARC DARC ON DARC.CODTAB = COR.CODARC")
      << QStringLiteral("  LEFT OUTER JOIN TD_REG DREG ON DREG.CODTAB = ENE.REGIAO")
      << QStringLiteral("  LEFT OUTER JOIN TD_EST DEST ON DEST.ESTADO = ENE.SIGEST")
      << QStringLiteral(" WHERE 1=1");
    if (f.filial) {
        l << QStringLiteral("   AND COR.CODFIL = :CODFIL");
        par("CODFIL", f.codFilial.trimmed());
    }
    // A null key is bound like any other: equality with null is not true in SQL, so an unknown
    // reason lists nothing instead of everything.
    if (f.motivo) {
        l << QStringLiteral("   AND COR.CODCOR = :CODCOR");
        par("CODCOR", f.codMotivo);
    }
    if (f.tipoAR) {
        l << QStringLiteral("   AND COR.CODARC = :CODARC");
        par("CODARC", f.codTipoAR);
    }
    if (f.regiao) {
        l << QStringLiteral("   AND ENE.REGIAO = :REGIAO");
        par("REGIAO", f.codRegiao);
    }
    if (f.estado) {
        l << QStringLiteral("   AND ENE.SIGEST = :SIGEST");
        par("SIGEST", f.codEstado);
    }
    if (f.cliente) {
        l << QStringLiteral("   AND CLI.FILCLI = :FILCLI") << QStringLiteral("   AND CLI.CODCLI = :CODCLI");
        par("FILCLI", f.filcli.trimmed());
        par("CODCLI", PreencheCodigoParceiro(f.codcli));
    }
    // Both sides are upper-cased and the text may stand anywhere in the name: curit becomes
    // %CURIT% and finds Curitiba.
    if (f.cidade) {
        l << QStringLiteral("   AND UPPER(ENE.NOMCID) LIKE :NOMCID");
        par("NOMCID", QLatin1Char('%') + f.textoCidade.toUpper() + QLatin1Char('%'));
    }
    // These go into the text as they are, so the caller supplies complete conditions without a
    // leading AND.
    for (const QString& c : f.condicoesData)
        l << QStringLiteral(" AND ") + c + QStringLiteral("\r\n");
    l << QStringLiteral(" ORDER BY COR.SEQUEN");
    return r;
}

TdmRegAR::TdmRegAR(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmRegAR"));
    qr_DinAR = new TZQuery(m_conexao, this);
    qr_DinAR->setObjectName(QStringLiteral("qr_DinAR"));
    qr_DinAR->CachedUpdates = true;
    qr_DinAR->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    auto* up = new TZELVARUpdateSQL(this);
    up->setObjectName(QStringLiteral("up_DinAR"));
    // The OLD_ values find the row by the key it was read with. Just these two columns are
    // written, though the list joins several tables.
    up->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_COR SET DATARC = :DATARC, CODARC = :CODARC"),
                          QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qr_DinAR->SetUpdateObject(up);
    qr_Parceiro = new TZQuery(m_conexao, this);
    qr_Parceiro->setObjectName(QStringLiteral("qr_Parceiro"));
    qr_Parceiro->SQL().Add(QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    qr_UsoGeral = new TZQuery(m_conexao, this);
    qr_UsoGeral->setObjectName(QStringLiteral("qr_UsoGeral"));
}

TdmRegAR::~TdmRegAR()
{
    // Destroying another instance must not clear the pointer to the shared one.
    if (dmRegAR == this)
        dmRegAR = nullptr;
}

QStringList TdmRegAR::Lista(const QString& tabela, const QString& coluna)
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Clear();
    // Names cannot be bound as parameters, so they are placed in the text; %1 serves both the
    // selection and the order.
    qr_UsoGeral->SQL().Add(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(AjustaNomeBanco(coluna), AjustaNomeBanco(tabela)));
    qr_UsoGeral->Open();
    QStringList r;
    for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next())
        r << qr_UsoGeral->Fields(0).AsString();
    qr_UsoGeral->Close();
    return r;
}

QVariant TdmRegAR::PegaChave(const QString& tabela, const QString& texto, const QString& chave, const QString& descricao)
{
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Clear();
    qr_UsoGeral->SQL().Add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :TEXTO")
                               .arg(AjustaNomeBanco(chave), AjustaNomeBanco(tabela), AjustaNomeBanco(descricao)));
    qr_UsoGeral->ParamByName(QStringLiteral("TEXTO")).SetAsString(texto);
    qr_UsoGeral->Open();
    // With several matches the first row read gives the key. It is taken before Close ends the
    // row.
    const QVariant v = qr_UsoGeral->IsEmpty() ? QVariant() : qr_UsoGeral->Fields(0).Value();
    qr_UsoGeral->Close();
    return v;
}

bool TdmRegAR::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qr_Parceiro->Close();
    qr_Parceiro->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli.trimmed());
    qr_Parceiro->ParamByName(QStringLiteral("CODCLI")).SetAsString(PreencheCodigoParceiro(codcli));
    qr_Parceiro->Open();
    return !qr_Parceiro->IsEmpty();
}

void TdmRegAR::Abre(const TFiltroRegAR& filtro)
{
    if (qr_DinAR->Active() && qr_DinAR->UpdatesPending())
        qr_DinAR->CancelUpdates();
    TdmHistParc::Aplica(qr_DinAR, MontaSqlRegAR(filtro));
    qr_DinAR->Open();
    // The fields are marked after Open, on the fields of the list just read. Names pass through
    // AjustaNomeBanco on both sides so they compare in the same form.
    for (int i = 0; i < qr_DinAR->FieldCount(); ++i) {
        TZField& f = qr_DinAR->Fields(i);
        const QString n = AjustaNomeBanco(f.FieldName());
        f.ReadOnly = n != AjustaNomeBanco(QStringLiteral("CODARC")) && n != AjustaNomeBanco(QStringLiteral("DESARC"))
            && n != AjustaNomeBanco(QStringLiteral("DATARC"));
    }
    qr_DinAR->FieldByName(QStringLiteral("CODARC")).Visible = false;
}

void TdmRegAR::Grava()
{
    // Posts a row still being edited, so that it is among the cached updates. The cache is cleared
    // only after Commit, which is why a failure keeps the changes.
    qr_DinAR->CheckBrowseMode();
    TTransacaoEscopo t(m_conexao);
    qr_DinAR->ApplyUpdates();
    t.Commit();
    qr_DinAR->CommitUpdates();
}

bool TdmRegAR::LinhaPendente() const
{
    return qr_DinAR->Active() && (qr_DinAR->State() != TZDataSetState::dsBrowse || qr_DinAR->Modified());
}
