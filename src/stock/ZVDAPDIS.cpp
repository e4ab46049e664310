#include "ZVDAPDIS.h"

#include "ZVDPedCompra.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

TValoresItemTransferencia ValoresItemTransferencia(Currency vlrtra, double qtdmov, double valcon)
{
    TValoresItemTransferencia v;
    const double fator = valcon > 0 ? valcon : 1;
    v.QTDITE = qtdmov * fator;
    if (vlrtra <= Currency()) {
        v.VLRUNI = v.VLRITE = v.VLRVEN = Currency::DoReal(0.01);
        return v;
    }
    v.VLRUNI = ArredondaValor(vlrtra, 4);
    v.VLRITE = ArredondaValor(v.VLRUNI * Currency::DoReal(qtdmov) * Currency::DoReal(fator), 2);
    v.VLRVEN = v.VLRUNI;
    return v;
}

TdmAplicaDistribuicao::TdmAplicaDistribuicao(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmAplicaDistribuicao"));
    qrDin_Distribuicao = new TZQuery(m_conexao, this);
    qrDin_Distribuicao->setObjectName(QStringLiteral("qrDin_Distribuicao"));
    qrDin_Distribuicao->CachedUpdates = true;
    qrDin_Distribuicao->KeyFields = QStringLiteral("CODFIL;SEQUEN;NUMITE");
    // The mark is edited in memory; nothing of the list is written back.
    upDistribuicao = new TZELVARUpdateSQL(this);
    qrDin_Distribuicao->SetUpdateObject(upDistribuicao);
    qrCFG = new TZQuery(m_conexao, this);
    qrCFG->setObjectName(QStringLiteral("qrCFG"));
    qrCFG->SQL().Assign({QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4,"),
                         QStringLiteral("       NVL(LENGTH(TRIM(CLASS1)), 0) AS TAMCL1, NVL(LENGTH(TRIM(CLASS2)), 0) AS TAMCL2,"),
                         QStringLiteral("       NVL(LENGTH(TRIM(CLASS3)), 0) AS TAMCL3, NVL(LENGTH(TRIM(CLASS4)), 0) AS TAMCL4,"),
                         QStringLiteral("       NOME_CLASSIFICACAO, VALORTRANSFERENCIA"),
                         QStringLiteral("  FROM ZV_CFG")});
}

TdmAplicaDistribuicao::~TdmAplicaDistribuicao() = default;

void TdmAplicaDistribuicao::AbreConfiguracao()
{
    qrCFG->Close();
    qrCFG->Open();
}

bool TdmAplicaDistribuicao::ClasseConfigurada(int n) const
{
    return qrCFG->Active() && !qrCFG->IsEmpty() && qrCFG->FieldByName(QStringLiteral("TAMCL%1").arg(n)).AsInteger() > 0;
}

QString TdmAplicaDistribuicao::Classe(int n) const
{
    if (!ClasseConfigurada(n))
        return QString::number(n) + QStringLiteral("ª Classe");
    return qrCFG->FieldByName(QStringLiteral("CLASS%1").arg(n)).AsString().trimmed();
}

QString TdmAplicaDistribuicao::NomeClassificacao() const
{
    const QString nome = qrCFG->Active() && !qrCFG->IsEmpty()
        ? qrCFG->FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString().trimmed()
        : QString();
    return nome.isEmpty() ? QStringLiteral("Classificação") : nome;
}

QString TdmAplicaDistribuicao::DescricaoClassificacao(const QString& filial, const QString& sequencia)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT DESCLA FROM ZV_CLA WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequencia);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESCLA")).AsString();
}

void TdmAplicaDistribuicao::Pesquisa(const TFiltroAplicaDistribuicao& f)
{
    TZQuery* q = qrDin_Distribuicao;
    q->Close();
    q->SetFiltered(false);
    TSqlAdd s(q);
    s.AdicionaLinha(QStringLiteral("SELECT CAST(CASE WHEN IDI.FLGEST = 'A' THEN 'T' ELSE 'F' END AS CHAR(1)) AS APLICA,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CASE WHEN IDI.FLGEST = 'A' THEN 'A Transferir' ELSE 'Transferidos' END AS VARCHAR(12)) AS STATUS,"));
    s.AdicionaLinha(QStringLiteral("       IDI.QTDMOV, DIS.DATOPE, USG.APEUSU AS USUGER, USA.APEUSU AS USUAPL,"));
    s.AdicionaLinha(QStringLiteral("       IPR.REFPRO, IPR.DESMAT, IPR.ITEDIV, IPR.ITESUB, IPR.NOMDIV, IPR.NOMSUB,"));
    s.AdicionaLinha(QStringLiteral("       CLI.NOMCLI, CLI.ULTNOM,"));
    s.AdicionaLinha(QStringLiteral("       NVL(TRIM(ENDE.NOMCID), '') || '/' || NVL(TRIM(TEN.DESEND), '') || '/' ||"));
    s.AdicionaLinha(QStringLiteral("       NVL(ENDE.CODFIL, '') || '/' || NVL(ENDE.NUMDOC, '') || '/' || NVL(ENDE.SIGEST, '') AS ENDERECO,"));
    s.AdicionaLinha(QStringLiteral("       DIS.CODFIL, DIS.SEQUEN, CLI.FILCLI, CLI.CODCLI,"));
    s.AdicionaLinha(QStringLiteral("       IDI.FLGEST, IDI.NUMITE, IDI.FILORI, IDI.FILDES,"));
    s.AdicionaLinha(QStringLiteral("       IPR.VALCON, IPR.UNIDAD, IPR.UNIFOR, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,"));
    s.AdicionaLinha(QStringLiteral("       TRUNC(CASE WHEN CFG.VALORTRANSFERENCIA = 'R' THEN IPR.CUSREP"));
    s.AdicionaLinha(QStringLiteral("                  ELSE ValoresProduto(CFG.VALORTRANSFERENCIA, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR,"));
    s.AdicionaLinha(QStringLiteral("                                      IPR.CODTAM, CAST(NULL AS VARCHAR(3)), IPR.CUSREP) END, 4) AS VLRTRA"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_DIS DIS"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IDI IDI ON IDI.CODFIL = DIS.CODFIL AND IDI.SEQUEN = DIS.SEQUEN"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN TV_IPR IPR ON IPR.FILMAT = IDI.FILMAT AND IPR.CODMAT = IDI.CODMAT"));
    s.AdicionaLinha(QStringLiteral("                     AND IPR.CODCOR = IDI.CODCOR AND IPR.CODTAM = IDI.CODTAM"));
    s.AdicionaLinha(QStringLiteral(" CROSS JOIN ZV_CFG CFG"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_USU USG ON USG.FILUSU = DIS.FILUSU AND USG.CODUSU = DIS.CODUSU"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_USU USA ON USA.FILUSU = IDI.FILUSU AND USA.CODUSU = IDI.CODUSU"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = DIS.FILFOR AND CLI.CODCLI = DIS.CODFOR"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = DIS.FILFOR AND ENDE.CODCLI = DIS.CODFOR"));
    s.AdicionaLinha(QStringLiteral("                      AND ENDE.CODFIL = DIS.FILEND AND ENDE.NUMEND = DIS.NUMEND"));
    s.AdicionaLinha(QStringLiteral("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"));
    s.AdicionaLinhaValores(QStringLiteral(" WHERE IDI.FILORI = :FILORI AND IDI.FILDES = :FILDES"),
                           {{QStringLiteral("FILORI"), f.origem}, {QStringLiteral("FILDES"), f.destino}});
    if (!f.estado.isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND IDI.FLGEST = :FLGEST"), QStringLiteral("FLGEST"), f.estado);
    if (f.data.isValid()) {
        const QString mascara = QStringLiteral("'DD/MM/YYYY HH24:MI:SS'");
        const QString dia = f.data.toString(QStringLiteral("dd/MM/yyyy"));
        s.AdicionaLinhaValores(QStringLiteral("   AND DIS.DATOPE BETWEEN TO_DATE(CAST(:DATINI AS VARCHAR(19)), %1)"
                                              " AND TO_DATE(CAST(:DATFIM AS VARCHAR(19)), %1)").arg(mascara),
                               {{QStringLiteral("DATINI"), dia + QStringLiteral(" 00:00:00")},
                                {QStringLiteral("DATFIM"), dia + QStringLiteral(" 23:59:59")}});
    }
    if (f.departamento >= 0)
        s.AdicionaLinhaValor(QStringLiteral("   AND IPR.DEPART = :DEPART"), QStringLiteral("DEPART"), f.departamento);
    for (int i = 0; i < 4; ++i)
        if (f.classes[i] >= 0)
            s.AdicionaLinhaValor(QStringLiteral("   AND IPR.CLASS%1 = :CLASS%1").arg(i + 1), QStringLiteral("CLASS%1").arg(i + 1),
                                 f.classes[i]);
    if (!f.filcla.isEmpty())
        s.AdicionaLinhaValores(QStringLiteral("   AND IPR.FILCLA = :FILCLA AND IPR.SEQCLA = :SEQCLA"),
                               {{QStringLiteral("FILCLA"), f.filcla}, {QStringLiteral("SEQCLA"), f.seqcla}});
    s.AdicionaLinha(QStringLiteral(" ORDER BY DIS.CODFIL, DIS.SEQUEN, IDI.NUMITE"));
    q->Open();
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = q->Fields(i).FieldName().compare(QStringLiteral("APLICA"), Qt::CaseInsensitive) != 0;
}

QString TdmAplicaDistribuicao::NumeroPedido(const QString& destino)
{
    TdmPedCompra pedidos(nullptr, m_conexao);
    pedidos.Pedido->Close();
    const double numero = ObtemProximoCodigo(true, QStringLiteral("PED"), QStringLiteral("Produto"), pedidos.Pedido,
                                             QStringLiteral("CODFIL"), QStringLiteral("NUMPED"), destino, 8, true);
    pedidos.Pedido->Close();
    if (numero <= 0)
        return QString();
    return PreencheEsquerda(QString::number(qint64(numero)), QLatin1Char(' '), 8);
}

void TdmAplicaDistribuicao::GeraPedido(const QString& numped, const QString& origem, const QString& destino,
                                       const QVector<TMovimentoAplicar>& movimentos)
{
    TTransacaoEscopo t(m_conexao);
    TZQuery q(m_conexao);
    q.SQL().Assign({QStringLiteral("INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, CODUSU, FILFOR, FILUSU, CODFOR, CODMOE,"),
                    QStringLiteral("                    VLRLIQ, VLRTOT, VENENT, DATPED, ATU_EM, SIGNAT)"),
                    QStringLiteral("VALUES (:CODFIL, :NUMPED, 'A', 'F', :CODUSU, :FILFOR, :FILUSU, '     0', 0,"),
                    QStringLiteral("        0.01, 0.01, 'F', AGORA(), AGORA(), 1)")});
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(destino);
    q.ParamByName(QStringLiteral("NUMPED")).SetValue(numped);
    q.ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
    q.ParamByName(QStringLiteral("FILFOR")).SetValue(origem);
    q.ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
    q.ExecSQL();

    TZQuery item(m_conexao);
    item.SQL().Assign(
        {QStringLiteral("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, FILENT, FILMAT, CODMAT, CODCOR, CODTAM, ATU_EM,"),
         QStringLiteral("                    IPIITE, ICMITE, CODMOE, CODMUL, BASICM, VLRICM, OUTICM, ISEICM, VLRDES,"),
         QStringLiteral("                    QTDITE, QTDPED, VLRUNI, VLRITE, VLRVEN, UNICOM, UNIVEN, VALCON, CODBUS)"),
         QStringLiteral("VALUES (:CODFIL, :NUMPED, :NUMITE, 'A', :CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, AGORA(),"),
         QStringLiteral("        0, 0, 0, 0, 0, 0, 0, 0, 0,"),
         QStringLiteral("        :QTDITE, :QTDPED, :VLRUNI, :VLRITE, :VLRVEN, :UNICOM, :UNIVEN, :VALCON, :CODBUS)")});
    TZQuery marca(m_conexao);
    marca.SQL().Assign({QStringLiteral("UPDATE ZV_IDI SET FLGEST = 'T', FILUSU = :FILUSU, CODUSU = :CODUSU,"),
                        QStringLiteral("       FILPED = :FILPED, NUMPED = :NUMPED, ITEPED = :ITEPED"),
                        QStringLiteral(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE AND FLGEST = 'A'")});
    int contador = 0;
    double quantidade = 0;
    Currency total;
    // The order's items and the marks of their movements go to the server together.
    TZLoteComandos lote(m_conexao);
    for (const TMovimentoAplicar& m : movimentos) {
        ++contador;
        const TValoresItemTransferencia v = ValoresItemTransferencia(m.VLRTRA, m.QTDMOV, m.VALCON);
        item.ParamByName(QStringLiteral("CODFIL")).SetValue(destino);
        item.ParamByName(QStringLiteral("NUMPED")).SetValue(numped);
        item.ParamByName(QStringLiteral("NUMITE")).SetAsInteger(contador);
        item.ParamByName(QStringLiteral("FILMAT")).SetValue(m.FILMAT);
        item.ParamByName(QStringLiteral("CODMAT")).SetValue(m.CODMAT);
        item.ParamByName(QStringLiteral("CODCOR")).SetAsInteger(m.CODCOR);
        item.ParamByName(QStringLiteral("CODTAM")).SetAsInteger(m.CODTAM);
        item.ParamByName(QStringLiteral("QTDITE")).SetAsFloat(v.QTDITE);
        item.ParamByName(QStringLiteral("QTDPED")).SetAsFloat(m.QTDMOV);
        item.ParamByName(QStringLiteral("VLRUNI")).SetAsCurrency(v.VLRUNI);
        item.ParamByName(QStringLiteral("VLRITE")).SetAsCurrency(v.VLRITE);
        item.ParamByName(QStringLiteral("VLRVEN")).SetAsCurrency(v.VLRVEN);
        item.ParamByName(QStringLiteral("UNICOM")).SetValue(m.UNIDAD);
        item.ParamByName(QStringLiteral("UNIVEN")).SetValue(m.UNIFOR);
        item.ParamByName(QStringLiteral("VALCON")).SetAsFloat(m.VALCON);
        item.ParamByName(QStringLiteral("CODBUS")).SetValue(m.REFPRO);
        item.ExecSQLLote();
        quantidade += m.QTDMOV;
        total += v.VLRITE;
        marca.ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
        marca.ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
        marca.ParamByName(QStringLiteral("FILPED")).SetValue(destino);
        marca.ParamByName(QStringLiteral("NUMPED")).SetValue(numped);
        marca.ParamByName(QStringLiteral("ITEPED")).SetAsInteger(contador);
        marca.ParamByName(QStringLiteral("CODFIL")).SetValue(m.CODFIL);
        marca.ParamByName(QStringLiteral("SEQUEN")).SetValue(m.SEQUEN);
        marca.ParamByName(QStringLiteral("NUMITE")).SetAsInteger(m.NUMITE);
        marca.ExecSQLLote(1, QStringLiteral("A movimentação %1/%2/%3 já foi aplicada.")
                                 .arg(m.CODFIL, m.SEQUEN.trimmed())
                                 .arg(m.NUMITE));
    }
    lote.Envia();
    TZQuery totais(m_conexao);
    totais.SQL().Assign({QStringLiteral("UPDATE ZV_PED SET VLRLIQ = :TOTAL, VLRTOT = :TOTAL, QTDTOT = :QTDTOT"),
                         QStringLiteral(" WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED")});
    totais.ParamByName(QStringLiteral("TOTAL")).SetAsCurrency(total);
    totais.ParamByName(QStringLiteral("QTDTOT")).SetAsFloat(quantidade);
    totais.ParamByName(QStringLiteral("CODFIL")).SetValue(destino);
    totais.ParamByName(QStringLiteral("NUMPED")).SetValue(numped);
    totais.ExecSQL();
    t.Commit();
}
