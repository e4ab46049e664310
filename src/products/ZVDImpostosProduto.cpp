// TdmProduto: what the product's tax pages read besides their datasets, and the NCM tax
// model: the model of an NCM read whole, and copied into every other product of the NCM.
#include "ZVDCDPRO.h"

#include "ZVUDataSet.h"
#include "ZVUImpostosProduto.h"
#include "ZVUTransacao.h"

namespace {

// The columns the model gives: federal columns of ZV_PRO, and the copied columns of its
// state, municipal and supplier rows (the database copy of the state rows carries ATU_EM;
// PERFCP stays behind).
const QStringList FederaisInteiros{"RESIPI", "RESIRR"};
const QStringList FederaisTextos{"COD_EX", "ISEPIS", "SUBFED", "RETCOF", "SITIPI", "SITPIS", "SITCOF", "SITPISCOM",
                                 "SITCOFCOM", "TIPMPB", "OBSMPB"};
const QStringList FederaisNumeros{"VLRPIS", "VLRCOF", "VENPIS", "VENCOF", "VENPISIMP", "VENCOFIMP", "PER_II"};
const QStringList ColunasEstaduaisBanco{"ESTADO", "SUBTRI", "LUCSUB", "RESICM", "INSAGR", "CALSUB", "CODFIS", "CODTRI",
                                        "REDALI", "REDESP", "REDUC1", "REDUC2", "REDUME", "REGESP", "PERSRV", "DUMMY",
                                        "CODCFP", "MVAVEN", "MVAC04", "MVAC07", "MVAC12", "ICMISE", "REDSIM", "FLGRED",
                                        "REGESPIMP", "REDICM", "REDINT", "ATU_EM"};
const QStringList ColunasMunicipais{"CODCID", "RESISS", "SITTRI", "EXIISS", "NATNFS", "TRINFS", "DESRPS"};
const QStringList ColunasFornecedor{"CODFIL", "FILFOR", "CODFOR", "UF_ORI", "FLGSUB", "ICMTIP", "PERIPI",
                                    "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM",
                                    "FLGRED_ICM_P_ST", "PERMVA", "ORIPRO"};

QString S(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }

} // namespace

QStringList TdmProduto::ColunasFederaisModelo() { return FederaisInteiros + FederaisTextos + FederaisNumeros; }
QStringList TdmProduto::ColunasNumericasModelo() { return FederaisNumeros; }

bool TdmProduto::ModeloDoNCM(const QString& codncm, QString& filmat, QString& codmat)
{
    filmat.clear();
    codmat.clear();
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT FILMAT, CODMAT FROM ZV_NCM WHERE CODNCM = :CODNCM"));
    q.ParamByName(QStringLiteral("CODNCM")).SetAsString(codncm.trimmed());
    q.Open();
    if (q.IsEmpty())
        return false;
    if (!q.FieldByName(QStringLiteral("FILMAT")).IsNull() && !q.FieldByName(QStringLiteral("CODMAT")).IsNull()) {
        filmat = S(q, "FILMAT");
        codmat = S(q, "CODMAT");
    }
    return true;
}

TdmProduto::TNcmLido TdmProduto::LeNCM(const QString& codncm)
{
    TNcmLido n;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODNCM, NOMNCM, FLGATI FROM ZV_NCM WHERE CODNCM = :CODNCM"));
    q.ParamByName(QStringLiteral("CODNCM")).SetAsString(codncm.trimmed());
    q.Open();
    n.existe = !q.IsEmpty();
    n.ativo = n.existe && S(q, "FLGATI") != QLatin1String("F");
    return n;
}

QList<TdmProduto::TCest> TdmProduto::CestsDoNCM(const QString& ncm)
{
    QList<TCest> lista;
    if (ncm.trimmed().isEmpty())
        return lista;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DISTINCT CES.CODCES, CES.DESCES, CES.CESATI, CXN.CODNCM FROM ZV_CESxNCM CXN"));
    q.SQL().Add(QStringLiteral("  JOIN ZV_CES CES ON CES.CODCES = CXN.CODCES ORDER BY CES.CODCES"));
    q.Open();
    QString anterior;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString codigo = S(q, "CODCES");
        if (codigo == anterior || !CestServeNCM(S(q, "CODNCM"), ncm))
            continue;
        anterior = codigo;
        TCest c;
        c.codigo = codigo;
        c.ativo = S(q, "CESATI") != QLatin1String("F");
        c.texto = codigo.mid(0, 2) + QLatin1Char('.') + codigo.mid(2, 3) + QLatin1Char('.') + codigo.mid(5, 2)
            + QStringLiteral(" - ") + S(q, "DESCES") + (c.ativo ? QString() : QStringLiteral(" --> Desativado"));
        lista << c;
    }
    return lista;
}

QList<QPair<QString, QString>> TdmProduto::Servicos()
{
    QList<QPair<QString, QString>> lista;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODSRV, CODSRV || ' - ' || DESSRV AS TEXTO FROM ZV_SRV"));
    q.SQL().Add(QStringLiteral(" WHERE COALESCE(SRVATI, 'T') <> 'F' AND COALESCE(NIVSRV, 0) <> 1 ORDER BY CODSRV"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        lista << qMakePair(S(q, "CODSRV"), S(q, "TEXTO"));
    return lista;
}

QString TdmProduto::TextoServico(const QString& codsrv)
{
    if (codsrv.trimmed().isEmpty())
        return QString();
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODSRV || ' - ' || DESSRV AS TEXTO FROM ZV_SRV"));
    q.SQL().Add(QStringLiteral(" WHERE CODSRV = :CODSRV AND COALESCE(SRVATI, 'T') <> 'F' AND COALESCE(NIVSRV, 0) <> 1"));
    q.ParamByName(QStringLiteral("CODSRV")).SetAsString(codsrv.trimmed());
    q.Open();
    return q.IsEmpty() ? QString() : S(q, "TEXTO");
}

TdmProduto::TFornecedorImposto TdmProduto::LeFornecedorImposto(const QString& filfor, const QString& codfor)
{
    TFornecedorImposto f;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT PVD.FILCLI, PVD.CODCLI, PVD.NOMCLI, PVD.ULTNOM, ENDE.SIGEST FROM TV_PVD PVD"));
    q.SQL().Add(QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = PVD.FILCLI AND CLI.CODCLI = PVD.CODCLI"));
    q.SQL().Add(QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"));
    q.SQL().Add(QStringLiteral("   AND ENDE.CODFIL = CLI.FILEND AND ENDE.NUMEND = CLI.NUMEND"));
    q.SQL().Add(QStringLiteral(" WHERE PVD.FILCLI = :FILCLI AND PVD.CODCLI = :CODCLI AND PVD.TIPPAR = 'F'"));
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(filfor);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(codfor);
    q.Open();
    if (q.IsEmpty())
        return f;
    f.existe = true;
    f.filcli = S(q, "FILCLI");
    f.codcli = S(q, "CODCLI");
    f.nomcli = S(q, "NOMCLI");
    f.ultnom = S(q, "ULTNOM");
    f.uf = S(q, "SIGEST").trimmed();
    return f;
}

QStringList TdmProduto::EstadosParceiro(const QString& filcli, const QString& codcli)
{
    QStringList estados;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DISTINCT SIGEST FROM ZV_END WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    q.SQL().Add(QStringLiteral("   AND SIGEST IS NOT NULL ORDER BY SIGEST"));
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        estados << S(q, "SIGEST").trimmed();
    return estados;
}

QString TdmProduto::EstadoFilial(const QString& codfil)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT UFLOJA FROM TD_FIL WHERE CODFIL = :CODFIL"));
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(codfil);
    q.Open();
    return q.IsEmpty() ? QString() : S(q, "UFLOJA").trimmed();
}

QStringList TdmProduto::EstadosFiliais()
{
    QStringList estados;
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DISTINCT UFLOJA FROM TD_FIL WHERE UFLOJA IS NOT NULL ORDER BY UFLOJA"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        estados << S(q, "UFLOJA").trimmed();
    return estados;
}

std::unique_ptr<TZQuery> TdmProduto::LeModelo(TParteModelo parte, const QString& filmat, const QString& codmat)
{
    auto q = std::make_unique<TZQuery>(m_conexao);
    switch (parte) {
    case TParteModelo::Federais:
        q->SQL().Add(QStringLiteral("SELECT %1 FROM ZV_PRO").arg(ColunasFederaisModelo().join(QStringLiteral(", "))));
        q->SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"));
        break;
    case TParteModelo::Municipais:
        q->SQL().Add(QStringLiteral("SELECT * FROM ZV_IMU WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT ORDER BY CODCID"));
        break;
    case TParteModelo::Estaduais:
        q->SQL().Add(QStringLiteral("SELECT * FROM ZV_IUF WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT ORDER BY ESTADO, REGESP"));
        break;
    case TParteModelo::Fornecedores:
        q->SQL().Add(QStringLiteral("SELECT IFO.*, CLI.NOMCLI, CLI.ULTNOM, DOM.DESDOM AS DESORI FROM ZV_IFO IFO"));
        q->SQL().Add(QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = IFO.FILFOR AND CLI.CODCLI = IFO.CODFOR"));
        q->SQL().Add(QStringLiteral("  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'PRO' AND DOM.NOMCPO = 'ORIPRO' AND DOM.CODCHR = IFO.ORIPRO"));
        q->SQL().Add(QStringLiteral(" WHERE IFO.FILMAT = :FILMAT AND IFO.CODMAT = :CODMAT ORDER BY IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI"));
        break;
    }
    q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q->Open();
    return q;
}

bool TdmProduto::ImpostoFornecedorModelo(const QString& filmat, const QString& codmat, const QString& filfor,
                                         const QString& codfor, const QString& uf, QVariantMap& valores)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT FLGSUB, ICMTIP, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST, PERICM_FOR_DEST, REDICM,"));
    q.SQL().Add(QStringLiteral("       FLGRED_ICM_P_ST, PERMVA, ORIPRO FROM ZV_IFO"));
    q.SQL().Add(QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND FILFOR = :FILFOR AND CODFOR = :CODFOR"));
    q.SQL().Add(QStringLiteral("   AND UF_ORI = :UF_ORI"));
    q.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    q.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    q.ParamByName(QStringLiteral("FILFOR")).SetAsString(filfor);
    q.ParamByName(QStringLiteral("CODFOR")).SetAsString(codfor.trimmed().rightJustified(6, QLatin1Char(' ')));
    q.ParamByName(QStringLiteral("UF_ORI")).SetAsString(uf);
    q.Open();
    if (q.IsEmpty())
        return false;
    for (const QString& c : q.NomesCamposDados())
        valores.insert(c.toUpper(), q.FieldByName(c).Value());
    return true;
}

int TdmProduto::CopiaModeloNCM(const QString& codncm, const QString& filmat, const QString& codmat, TZQuery& federais)
{
    TTransacaoEscopo transacao(*m_conexao);
    const QString outros = QStringLiteral(" WHERE CODNCM = :CODNCM AND FILMAT || CODMAT <> :MODELO");
    const auto chaveModelo = [&](TZQuery& q) {
        q.ParamByName(QStringLiteral("CODNCM")).SetAsString(codncm);
        q.ParamByName(QStringLiteral("MODELO")).SetAsString(filmat + codmat);
    };
    // The federal columns of every other product at once; every value bound with its type
    // (the seven numbers only when the model has them).
    {
        TZQuery up(m_conexao);
        QStringList sets;
        for (const QString& c : FederaisInteiros + FederaisTextos)
            sets << QStringLiteral("%1 = :%1").arg(c);
        for (const QString& c : FederaisNumeros)
            if (!federais.FieldByName(c).IsNull())
                sets << QStringLiteral("%1 = :%1").arg(c);
        up.SQL().Add(QStringLiteral("UPDATE ZV_PRO SET ") + sets.join(QStringLiteral(", ")));
        up.SQL().Add(outros);
        // A rate the model has none of stays none (not code 0) on the other products.
        for (const QString& c : FederaisInteiros) {
            if (federais.FieldByName(c).IsNull())
                up.ParamByName(c).SetValue(QVariant(QMetaType(QMetaType::Int)));
            else
                up.ParamByName(c).SetAsInteger(federais.FieldByName(c).AsInteger());
        }
        for (const QString& c : FederaisTextos)
            up.ParamByName(c).SetValue(federais.FieldByName(c).Value());
        for (const QString& c : FederaisNumeros)
            if (!federais.FieldByName(c).IsNull())
                up.ParamByName(c).SetValue(federais.FieldByName(c).Value());
        chaveModelo(up);
        up.ExecSQL();
    }
    // Each product's state, municipal and supplier rows replaced by copies of the model's.
    TZQuery produtos(m_conexao);
    produtos.SQL().Add(QStringLiteral("SELECT FILMAT, CODMAT FROM ZV_PRO") + outros + QStringLiteral(" ORDER BY FILMAT, CODMAT"));
    chaveModelo(produtos);
    produtos.Open();
    // The product's key goes in as typed parameters (a bare parameter in a select list has
    // no type the server can tell).
    const auto copia = [](const QString& tabela, const QStringList& colunas) {
        return QStringLiteral("INSERT INTO %1 (FILMAT, CODMAT, %2) SELECT CAST(:FILMAT AS VARCHAR(3)), CAST(:CODMAT AS VARCHAR(15)), "
                              "%2 FROM %1 WHERE FILMAT = :FILMOD AND CODMAT = :CODMOD")
            .arg(tabela, colunas.join(QStringLiteral(", ")));
    };
    struct Passo {
        QString sql;
        bool modelo;
    };
    const QList<Passo> passos{
        {QStringLiteral("DELETE FROM ZV_IUF WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"), false},
        {QStringLiteral("DELETE FROM ZV_IMU WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"), false},
        {QStringLiteral("DELETE FROM ZV_IFO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"), false},
        {copia(QStringLiteral("ZV_IUF"), ColunasEstaduaisBanco), true},
        {copia(QStringLiteral("ZV_IMU"), ColunasMunicipais), true},
        {copia(QStringLiteral("ZV_IFO"), ColunasFornecedor), true}};
    QList<std::shared_ptr<TZQuery>> comandos;
    for (const Passo& p : passos) {
        auto q = std::make_shared<TZQuery>(m_conexao);
        q->SQL().Add(p.sql);
        if (p.modelo) {
            q->ParamByName(QStringLiteral("FILMOD")).SetAsString(filmat);
            q->ParamByName(QStringLiteral("CODMOD")).SetAsString(codmat);
        }
        comandos << q;
    }
    int copiados = 0;
    for (produtos.First(); !produtos.Eof(); produtos.Next()) {
        for (const auto& q : comandos) {
            q->ParamByName(QStringLiteral("FILMAT")).SetAsString(S(produtos, "FILMAT"));
            q->ParamByName(QStringLiteral("CODMAT")).SetAsString(S(produtos, "CODMAT"));
            q->ExecSQL();
        }
        ++copiados;
    }
    transacao.Commit();
    return copiados;
}
