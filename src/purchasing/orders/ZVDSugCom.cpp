#include "ZVDSugCom.h"

#include "ZVURegistroJanelas.h"
#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSugCom.h"

TDmsugcom* dmSugCom = nullptr;

TDmsugcom* CriaDmSugCom()
{
    if (!dmSugCom)
        dmSugCom = new TDmsugcom();
    return dmSugCom;
}

static TRegistraCriacaoInicial s_registro(440, "Dmsugcom", [](QObject*) -> QObject* { return CriaDmSugCom(); });

TDmsugcom::TDmsugcom(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("Dmsugcom"));
    qrDim_Pesquisa = Nova("qrDim_Pesquisa", {});
    qrDim_Pesquisa->CachedUpdates = true;
    qrDim_Pesquisa->OnFilterRecord = [](TZQuery& q) { return q.FieldByName(QStringLiteral("SUGCOM")).AsFloat() > 0; };
    qrSugFilial = Nova("qrSugFilial", {});
    qrSugFilial->CachedUpdates = true;
    qrDin_saldo = Nova("qrDin_saldo", {});
    qr_Estoques = Nova("qr_Estoques", {QStringLiteral("SELECT CODTAB, DESMUL FROM TD_MUL")});
    qrTPR1 = Nova("qrTPR1", {QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR ORDER BY DESPRE")});
    qrTPR2 = Nova("qrTPR2", {QStringLiteral("SELECT CODFIL, CODPRE, DESPRE FROM ZV_TPR ORDER BY DESPRE")});
    CFG = Nova("CFG", {QStringLiteral("SELECT COALESCE(CLASS1, '1ª Classe') AS CLASS1, COALESCE(CLASS2, '2ª Classe') AS CLASS2,"),
                       QStringLiteral("       COALESCE(CLASS3, '3ª Classe') AS CLASS3, COALESCE(CLASS4, '4ª Classe') AS CLASS4,"),
                       QStringLiteral("       COALESCE(LENGTH(CLASS1), 0) AS TAMCL1, COALESCE(LENGTH(CLASS2), 0) AS TAMCL2,"),
                       QStringLiteral("       COALESCE(LENGTH(CLASS3), 0) AS TAMCL3, COALESCE(LENGTH(CLASS4), 0) AS TAMCL4,"),
                       QStringLiteral("       GIRO_ESTOQUE, TIPDIA_VDU_PP, FILPRE, CODPRE, RBPATH"),
                       QStringLiteral("  FROM ZV_CFG")});
    Marca = Nova("Marca", {QStringLiteral("SELECT NOMCLI FROM TV_MAR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    Fornecedor = Nova("Fornecedor", {QStringLiteral("SELECT NOMCLI FROM TV_FOR WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR")});
    qrDim_Busca = Nova("qrDim_Busca", {});
}

TDmsugcom::~TDmsugcom()
{
    if (dmSugCom == this)
        dmSugCom = nullptr;
}

TZQuery* TDmsugcom::Nova(const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

void TDmsugcom::AbreTabelas()
{
    for (TZQuery* q : {CFG, qr_Estoques, qrTPR1, qrTPR2})
        if (!q->Active())
            q->Open();
}

void TDmsugcom::FechaTabelas()
{
    for (TZQuery* q : {qrDim_Pesquisa, qrDin_saldo, CFG, qr_Estoques, qrTPR1, qrTPR2})
        q->Close();
}

void TDmsugcom::Pesquisa(const TParametrosSugestao& p, bool comecarMesAtual)
{
    qrDim_Pesquisa->Close();
    qrDim_Pesquisa->ClearParams();
    {
        TSqlAdd sql(qrDim_Pesquisa);
        MontaSqlSugestao(sql, p, ExisteFuncionalidade(QStringLiteral("SUGCOMPARA")), comecarMesAtual);
    }
    qrDim_Pesquisa->SetFiltered(m_filtrada);
    qrDim_Pesquisa->Open();
    m_ultima = std::make_shared<TParametrosSugestao>(p);
    m_mesAtual = comecarMesAtual;
}

void TDmsugcom::PesquisaPorFilial()
{
    qrSugFilial->Close();
    if (!m_ultima)
        return;
    TParametrosSugestao p = *m_ultima;
    p.TodasFiliais = false;
    p.NecessidadeSemFilial = true;
    qrSugFilial->ClearParams();
    {
        TSqlAdd sql(qrSugFilial);
        MontaSqlSugestao(sql, p, ExisteFuncionalidade(QStringLiteral("SUGCOMPARA")), m_mesAtual);
    }
    qrSugFilial->Open();
}

void TDmsugcom::FiltraSugestao(bool filtra)
{
    m_filtrada = filtra;
    if (qrDim_Pesquisa->Active())
        qrDim_Pesquisa->SetFiltered(filtra);
}

bool TDmsugcom::SugestaoFiltrada() const { return m_filtrada; }

QString TDmsugcom::ClasseConfigurada(int n)
{
    AbreTabelas();
    if (n < 1 || n > 4 || CFG->IsEmpty() || CFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger() <= 0)
        return QString();
    return CFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString();
}

QString TDmsugcom::TabelaPrecoPadrao()
{
    AbreTabelas();
    if (CFG->IsEmpty())
        return QString();
    const QVariant v = qrTPR1->Lookup({QStringLiteral("CODFIL"), QStringLiteral("CODPRE")},
                                      {CFG->FieldByName(QStringLiteral("FILPRE")).Value(),
                                       CFG->FieldByName(QStringLiteral("CODPRE")).Value()},
                                      QStringLiteral("DESPRE"));
    return v.toString();
}

bool TDmsugcom::ChaveTabelaPreco(const QString& descricao, QString& codfil, QString& codpre)
{
    AbreTabelas();
    for (qrTPR1->First(); !qrTPR1->Eof(); qrTPR1->Next())
        if (qrTPR1->FieldByName(QStringLiteral("DESPRE")).AsString() == descricao) {
            codfil = qrTPR1->FieldByName(QStringLiteral("CODFIL")).AsString();
            codpre = qrTPR1->FieldByName(QStringLiteral("CODPRE")).AsString();
            return true;
        }
    return false;
}

QString TDmsugcom::CodigoEstoque(const QString& descricao)
{
    AbreTabelas();
    return qr_Estoques->Lookup({QStringLiteral("DESMUL")}, {descricao}, QStringLiteral("CODTAB")).toString();
}

QString TDmsugcom::NomeProdutor(const QString& filial, const QString& codigo)
{
    Marca->Close();
    Marca->ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    Marca->ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    Marca->Open();
    return Marca->IsEmpty() ? QString() : Marca->FieldByName(QStringLiteral("NOMCLI")).AsString();
}

QString TDmsugcom::NomeFornecedor(const QString& filial, const QString& codigo)
{
    Fornecedor->Close();
    Fornecedor->ParamByName(QStringLiteral("FILPAR")).SetAsString(filial);
    Fornecedor->ParamByName(QStringLiteral("CODPAR")).SetAsString(codigo);
    Fornecedor->Open();
    return Fornecedor->IsEmpty() ? QString() : Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString();
}

QString TDmsugcom::DescricaoClassificacao(const QString& filial, const QString& sequencia)
{
    qrDim_Busca->Close();
    qrDim_Busca->SQL().Clear();
    qrDim_Busca->SQL().Add(QStringLiteral("SELECT CLA.DESCLA FROM ZV_CLA CLA WHERE CLA.CODFIL = :CODFIL AND CLA.SEQUEN = :SEQUEN"));
    qrDim_Busca->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrDim_Busca->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qrDim_Busca->Open();
    const QString r = qrDim_Busca->IsEmpty() ? QString() : qrDim_Busca->FieldByName(QStringLiteral("DESCLA")).AsString();
    qrDim_Busca->Close();
    return r;
}

QList<QPair<QString, QString>> TDmsugcom::Lista(const QString& sql)
{
    QList<QPair<QString, QString>> r;
    TZQuery q(m_conexao);
    q.SQL().Add(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        r.append({q.Fields(0).AsString(), q.Fields(1).AsString()});
    return r;
}

QList<QPair<QString, QString>> TDmsugcom::Filiais() { return Lista(QStringLiteral("SELECT CODFIL, NOMFIL FROM TD_FIL ORDER BY CODFIL")); }

QList<QPair<QString, QString>> TDmsugcom::Departamentos()
{
    return Lista(QStringLiteral("SELECT CODTAB, DESDEP FROM TD_DEP ORDER BY DESDEP"));
}

QList<QPair<QString, QString>> TDmsugcom::Classes(int n)
{
    if (n < 1 || n > 4)
        return {};
    return Lista(QStringLiteral("SELECT CODTAB, CLASS%1 FROM TD_CL%1 ORDER BY CLASS%1").arg(n));
}

int TDmsugcom::AtualizaPrecoCompra()
{
    TZQuery* r = qrDim_Pesquisa;
    if (!r->Active())
        return 0;
    int escritos = 0;
    const TZBookmark marca = r->GetBookmark();
    r->DisableControls();
    try {
        for (r->First(); !r->Eof(); r->Next()) {
            const QVariant novo = r->FieldByName(QStringLiteral("PRECOM")).Value();
            const QVariant antigo = r->FieldByName(QStringLiteral("OLD_PRECOM")).Value();
            if (novo.isNull() == antigo.isNull() && (novo.isNull() || novo.toDouble() == antigo.toDouble()))
                continue;
            TZQuery upd(m_conexao);
            upd.SQL().Add(QStringLiteral("UPDATE ZV_GRA SET PRECOM = :PRECOM "));
            upd.SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT "));
            upd.SQL().Add(QStringLiteral("   AND CODMAT = :CODMAT "));
            upd.SQL().Add(QStringLiteral("   AND CODCOR = :CODCOR "));
            upd.SQL().Add(QStringLiteral("   AND CODTAM = :CODTAM "));
            upd.ParamByName(QStringLiteral("PRECOM")).SetValue(novo);
            for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                upd.ParamByName(QString::fromLatin1(c)).SetValue(r->FieldByName(QString::fromLatin1(c)).Value());
            upd.ExecSQL();
            ++escritos;
        }
    } catch (...) {
        r->EnableControls();
        throw;
    }
    r->GotoBookmark(marca);
    r->EnableControls();
    return escritos;
}
