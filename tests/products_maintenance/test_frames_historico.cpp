// The balance-by-nature and reservation-origin panels as a window shows them, loaded for the
// demo coffee maker HIS-CAFETEIRA (001/098301): the goods in transit, one column per active
// stock kind titled with its description (a kind -1 too), the rows of natures with a bound
// quantity; the documents holding reservations, the configuration's cut-off (and its
// default), the customer's name of a person and of a company, and the failure message.
#include "ZVCGrade.h"
#include "ZVFORIRE.h"
#include "ZVFSALNA.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The column titles a person reads, in screen order.
QStringList Titulos(TZGrade* g)
{
    QStringList r;
    QHeaderView* h = g->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (!h->isSectionHidden(s))
            r << g->Modelo()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return r;
}

// Every row as shown, its cells joined by "|", in screen order.
QStringList Linhas(TZGrade* g)
{
    QStringList r;
    QHeaderView* h = g->horizontalHeader();
    for (int l = 0; l < g->Modelo()->rowCount(); ++l) {
        QStringList celulas;
        for (int v = 0; v < h->count(); ++v) {
            const int s = h->logicalIndex(v);
            if (!h->isSectionHidden(s))
                celulas << g->Modelo()->index(l, s).data(Qt::DisplayRole).toString().trimmed();
        }
        r << celulas.join(QLatin1Char('|'));
    }
    return r;
}

// The rows of the balance by nature: the shown fields, numbers written plainly.
QStringList Saldos(TfreSaldoNatureza& f)
{
    QStringList r;
    TZQuery* q = f.qr_ConsultaFinal;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList celulas;
        for (const QString& campo : f.gd_Saldos->CamposMostrados()) {
            const TZField& c = q->FieldByName(campo);
            celulas << (c.Numerico() ? QString::number(c.AsFloat()) : c.AsString());
        }
        r << celulas.join(QLatin1Char('|'));
    }
    return r;
}

class FramesHistorico : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << QStringLiteral("%1 (%2): %3").arg(m.titulo).arg(m.tipo).arg(m.mensagem);
            return int(idOK);
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    static void Executa(const QString& sql) { Conexao()->ExecSQL(sql); }
    QStringList mensagens;
};

// The demo item: 2 in transit; the future-delivery sale of 3 in branch 001's main stock.
// A stock kind -1 made active gets its column T__1; a future sale held there in branch 002
// adds a row; with no active kind there is no column and no row.
TEST_F(FramesHistorico, SaldoPorNatureza)
{
    TfreSaldoNatureza frame(nullptr, Conexao());
    frame.resize(800, 300);
    frame.show();
    frame.ConsultaSaldos(QStringLiteral("HIS-CAFETEIRA"));
    EXPECT_DOUBLE_EQ(frame.qr_Item->FieldByName(QStringLiteral("TRANSITO")).AsFloat(), 2);
    EXPECT_TRUE(frame.edTransito->isReadOnly());
    EXPECT_TRUE(frame.edTransito->text().startsWith(QLatin1Char('2'))) << frame.edTransito->text().toStdString();
    EXPECT_EQ(Titulos(frame.gd_Saldos), (QStringList{"Filial", "Natureza", "Principal", "Loja", "Depósito"}));
    EXPECT_EQ(Saldos(frame), QStringList{"001|Venda p/ entrega futura|3|0|0"});
    EXPECT_EQ(Linhas(frame.gd_Saldos).size(), 1);

    Executa(QStringLiteral("INSERT INTO TD_MUL (CODTAB, DESMUL, MULATI) VALUES (-1, 'Consignado', 'T')"));
    Executa(QStringLiteral("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, CODNAT, FLGEST) VALUES "
                           "('002', '    983901', '001', '     7', LOCALTIMESTAMP(0), 9831, 'A')"));
    Executa(QStringLiteral("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, SITMOV, "
                           "CODMUL, QTDPEN, QTDFUT) VALUES ('002', '    983901', 1, '001', '098301', 0, 0, 5, 'N', -1, 5, 5)"));
    frame.ConsultaSaldos(QStringLiteral("HIS-CAFETEIRA"));
    EXPECT_EQ(Titulos(frame.gd_Saldos), (QStringList{"Filial", "Natureza", "Consignado", "Principal", "Loja", "Depósito"}));
    EXPECT_EQ(frame.gd_Saldos->CamposMostrados().first(3).join(QLatin1Char(',')).toUpper(), "CODFIL,NATUREZA,T__1");
    EXPECT_EQ(Saldos(frame), (QStringList{"001|Venda p/ entrega futura|0|3|0|0", "002|Venda p/ entrega futura|5|0|0|0"}));

    Executa(QStringLiteral("UPDATE TD_MUL SET MULATI = 'F' WHERE MULATI = 'T'"));
    frame.ConsultaSaldos(QStringLiteral("HIS-CAFETEIRA"));
    EXPECT_EQ(Titulos(frame.gd_Saldos), (QStringList{"Filial", "Natureza"}));
    EXPECT_EQ(frame.qr_ConsultaFinal->RecordCount(), 0);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();

    Executa(QStringLiteral("UPDATE TD_MUL SET MULATI = 'T' WHERE CODTAB IN (0, 1, 2)"));
    Executa(QStringLiteral("DELETE FROM ZV_IVE WHERE CODFIL = '002' AND SEQUEN = '    983901'"));
    Executa(QStringLiteral("DELETE FROM ZV_VEN WHERE CODFIL = '002' AND SEQUEN = '    983901'"));
    Executa(QStringLiteral("DELETE FROM TD_MUL WHERE CODTAB = -1"));
}

// The demo's reservations by branch, date and document; the configuration's cut-off leaves
// out what was reserved on or before it. The future sale, reserved in full for its later
// delivery, and a quote item not marked reserved never appear; two reserved items of one
// quote alike in every shown column are two rows.
TEST_F(FramesHistorico, OrigemDasReservas)
{
    const QDate hoje = QDate::currentDate();
    const QString orcJoao = QStringLiteral("001|001/    983201|Orçamento|JOAO SILVA");
    const QString vendaJoao = QStringLiteral("001|001/1-001-983102|Venda|JOAO SILVA");
    const QString orcDavila = QStringLiteral("002|001/    983202|Orçamento|D'AVILA");
    struct Caso {
        const char* nome;
        QString corte;  // ZV_CFG.IGNORA_RESERVA
        QStringList esperado;
    } casos[] = {
        {"sem corte: desde 01/01/1980", "NULL", {orcJoao, orcJoao, vendaJoao, orcDavila}},
        {"corte anterior a tudo", "TIMESTAMP '1980-01-02 00:00:00'", {orcJoao, orcJoao, vendaJoao, orcDavila}},
        {"corte no início de anteontem", "CURRENT_DATE - 2", {vendaJoao, orcDavila}},
        {"corte no instante do orçamento da 002", "CURRENT_DATE - 2 + TIME '10:00'", {vendaJoao}},
        {"corte hoje", "CURRENT_DATE", {}},
    };
    TfreOrigemReservas frame(nullptr, Conexao());
    frame.resize(800, 300);
    frame.show();
    Executa(QStringLiteral("INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, QTDITE, FILMAT, CODMAT, CODCOR, CODTAM, "
                           "FLGEST) VALUES ('001', 'O', '    983201', 2, 7, '001', '098301', 0, 0, 'A'), "
                           "('001', 'O', '    983201', 3, 2, '001', '098301', 0, 0, 'R')"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(QStringLiteral("UPDATE ZV_CFG SET IGNORA_RESERVA = ") + c.corte);
        frame.ConsultaReservas(QStringLiteral("001"), QStringLiteral("098301"), QStringLiteral("0"), QStringLiteral("0"));
        EXPECT_EQ(Titulos(frame.gd_Dados),
                  (QStringList{"Filial", "Reservado Desde", "Documento", "Tipo", "Quantidade", "Cliente"}));
        QStringList lidas;
        TZQuery* q = frame.qr_Consulta;
        for (q->First(); !q->Eof(); q->Next())
            lidas << QStringList{q->FieldByName(QStringLiteral("Filial")).AsString(),
                                 q->FieldByName(QStringLiteral("Documento")).AsString(),
                                 q->FieldByName(QStringLiteral("Tipo")).AsString(),
                                 q->FieldByName(QStringLiteral("Cliente")).AsString()}
                         .join(QLatin1Char('|'));
        EXPECT_EQ(lidas, c.esperado);
        EXPECT_EQ(Linhas(frame.gd_Dados).size(), c.esperado.size());
    }
    Executa(QStringLiteral("UPDATE ZV_CFG SET IGNORA_RESERVA = NULL"));
    frame.ConsultaReservas(QStringLiteral("001"), QStringLiteral("098301"), QStringLiteral("0"), QStringLiteral("0"));
    TZQuery* q = frame.qr_Consulta;
    ASSERT_EQ(q->RecordCount(), 4);
    struct Linha {
        QDateTime desde;
        double quantidade;
    } linhas[] = {{QDateTime(hoje.addDays(-3), QTime(11, 0)), 2}, {QDateTime(hoje.addDays(-3), QTime(11, 0)), 2},
                  {QDateTime(hoje.addDays(-1), QTime(15, 0)), 1}, {QDateTime(hoje.addDays(-2), QTime(10, 0)), 1}};
    q->First();
    for (const Linha& l : linhas) {
        EXPECT_EQ(q->FieldByName(QStringLiteral("Reservado Desde")).AsDateTime(), l.desde);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("Quantidade")).AsFloat(), l.quantidade);
        q->Next();
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    Executa(QStringLiteral("DELETE FROM ZV_IOR WHERE CODFIL = '001' AND NUMPED = '    983201' AND NUMITE > 1"));
}

// A query that cannot run is told, logged as an error, and stops the host's action silently.
TEST_F(FramesHistorico, FalhaDaConsultaDeReservas)
{
    TfreOrigemReservas frame(nullptr, Conexao());
    EXPECT_THROW(frame.ConsultaReservas(QStringLiteral("001"), QStringLiteral("098301"), QStringLiteral("X"),
                                        QStringLiteral("0")),
                 EAbort);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro (0): Não foi possível abrir a consulta. Erro: ")))
        << mensagens[0].toStdString();
    EXPECT_GT(mensagens[0].size(), QStringLiteral("Erro (0): Não foi possível abrir a consulta. Erro: ").size());
}

} // namespace
