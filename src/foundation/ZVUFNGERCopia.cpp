#include "ZVUFNGERCopia.h"

#include "ZVUDialeto.h"

void MontaSqlCopiaRegistros(const QString& tabela, const QStringList& alteradas, const QStringList& chaves,
                            const QList<QStringList>& listasColunas, bool clausulaEspecial, QString& sql)
{
    const QString CRLF = QStringLiteral("\r\n");
    // The table's column list; without one, the first list (callers always pass one).
    QStringList colunas;
    for (const QStringList& l : listasColunas)
        if (!l.isEmpty() && l.first() == tabela) {
            colunas = l.mid(1);
            break;
        }
    if (colunas.isEmpty() && !listasColunas.isEmpty())
        colunas = listasColunas.first().mid(1);

    // Whole names: a short column name that is part of a key name is no key.
    QStringList selecao;
    for (const QString& c : colunas) {
        if (alteradas.contains(c) || chaves.contains(c))
            selecao << QStringLiteral("':NEW_") + c + QLatin1Char('\'');
        else
            selecao << c;
    }
    QStringList condicoes;
    for (const QString& k : chaves)
        condicoes << k + QStringLiteral(" = ':OLD_") + k + QLatin1Char('\'');

    sql = QStringLiteral("INSERT INTO ") + tabela + CRLF + QLatin1Char('(') + colunas.join(QStringLiteral(", "))
        + QLatin1Char(')') + CRLF + QLatin1Char('(') + CRLF + QStringLiteral("SELECT ")
        + selecao.join(QStringLiteral(", ")) + CRLF + QStringLiteral("  FROM ") + tabela + CRLF
        + QStringLiteral(" WHERE ") + CRLF + condicoes.join(CRLF + QStringLiteral("   AND "));
    if (clausulaEspecial)
        sql += CRLF + QStringLiteral(":CLAUSULA_ESPECIAL");
    sql += CRLF + QLatin1Char(')');
}

bool VerificaTabelaCopiavel(const QString& modo, const QString& tabela)
{
    static const QStringList produto = {QStringLiteral("ZV_CFG"), QStringLiteral("ZV_CXG"), QStringLiteral("ZV_GRA"),
                                        QStringLiteral("ZV_NCM")};
    static const QStringList grade = QStringLiteral(
        "TD_LIB TD_TAN TR_CXG ZV_AUT ZV_CCC ZV_CTT ZV_DESXCLI ZV_EAN ZV_EDI ZV_ETI ZV_ICO ZV_INN ZV_ICT ZV_IDI "
        "ZV_IOR ZV_IPE ZV_IRC ZV_IVE ZV_LAN ZV_LMC ZV_MON ZV_PREXDIF ZV_PROXNOM ZV_SAL ZV_TEC ZV_TRA ZV_VPE ZV_IIN "
        "ZV_CXG ZV_SIM ZV_KIT TR_MOV ZV_IVEXIPE TL_IOR_PAF ZV_LOT ZV_GRAXSC ZV_BSC ZV_CSC").split(QLatin1Char(' '));
    const QStringList& lista = modo == QLatin1String("PRO") ? produto : grade;
    for (const QString& t : lista)
        if (tabela == AjustaNomeBanco(t))
            return false;
    return true;
}
