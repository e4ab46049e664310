#pragma once
// The fixture of the financial windows: the demo company with every document already
// updated and its old diagnostics resolved, the message boxes answered and recorded, and a
// purchase whose instalments were paid, one directly and one through a payment document.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QStringList>

class ZVTesteFinanceiro : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE TL_DIA SET DATRES = LOCALTIMESTAMP(0) WHERE DATRES IS NULL"));
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TL_FIN WHERE FLGEST = 'I'"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET VC_FILCLI = '001', VC_CODCLI = '    99'"));
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.titulo + QStringLiteral(": ") + m.mensagem;
            return 1;
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // Purchase 914101 of 300,00 on "Mercadorias para revenda": instalment 1 (100,00) paid from
    // the treasury on 05/12, instalment 2 (200,00) by payment document 914201 from
    // "BANCO TITULOS" on 08/12.
    void CompraPaga()
    {
        Conexao()->ExecSQL(QStringLiteral(
            "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ,"
            " FILCTA, SEQCTA, TIPCTA, OBSERV) VALUES ('001', '    914101', '001', '   401', '1', '   914101', 'C', 'A',"
            " TIMESTAMP '2026-12-01 00:00:00', TIMESTAMP '2026-12-01 00:00:00', 300, '001', 10, 'G', 'Compra paga em duas vezes')"));
        Conexao()->ExecSQL(QStringLiteral(
            "INSERT INTO ZV_DOP (CODFIL, SEQUEN, FILCLI, CODCLI, DATPGT, VLRPGT, VLRDOC, FLGEST, FILCTA, SEQCTA, TIPCTA)"
            " VALUES ('001', '    914201', '001', '   401', TIMESTAMP '2026-12-08 00:00:00', 200, 200, 'P', '001', 9043, 'N')"));
        Conexao()->ExecSQL(QStringLiteral(
            "INSERT INTO ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, FILDOP, SEQDOP) VALUES"
            " ('001', '    914101', ' 1', ' 0', TIMESTAMP '2026-12-05 00:00:00', 100, 'P', TIMESTAMP '2026-12-05 00:00:00', 100, NULL, NULL),"
            " ('001', '    914101', ' 2', ' 0', TIMESTAMP '2026-12-08 00:00:00', 200, 'P', TIMESTAMP '2026-12-08 00:00:00', 200,"
            "  '001', '    914201')"));
    }
    // A manual entry of the treasury of branch 001; answers its SEQUEN.
    QString Lancamento(const QString& valor, const QString& gerencial = QStringLiteral("'001', 2, 'G'"),
                       const QString& seqtrn = QStringLiteral("NULL"))
    {
        return Valor(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATOPE, VLRMOV,"
                                    " ORILAN, NUMDOC, OBSERV, SEQTRN) VALUES ('001', '001', 914001, 'N', %1,"
                                    " TIMESTAMP '2026-12-10 09:00:00', %2, 'B', 'NF 1', 'Pago em dinheiro', %3) RETURNING SEQUEN")
                         .arg(gerencial, valor, seqtrn))
            .toString();
    }

    QStringList caixas;
};
