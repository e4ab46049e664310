#include "ZVUFichaParceiro.h"

#include "ZVUDataSet.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSQLAD.h"

namespace {
// The partner row's columns, in the sheet's order (SALBON, DUMMY and CENCUS are columns
// the register does not edit).
const char* const ColunasCliente[] = {
    "FILCLI", "CODCLI", "DATOPE", "CODSEX", "ESTCIV", "FLGTIP", "SEXCON", "SIGNAT", "NOMCLI", "TIPDOC", "CODPLA",
    "CODVEN", "FILPLA", "FILVEN", "FILVIN", "CODVIN", "CODEXT", "NUMDOC", "ATU_EM", "DATA01", "DATA02", "DATA03",
    "DATNAS", "ULTCOM", "CATEG1", "CATEG2", "CATEG3", "IMPRIM", "MAIATR", "PORPAD", "TOTATR", "TOTPAR", "SALBON",
    "VALOR1", "VALLIM", "INSEST", "ULTNOM", "HOMPGE", "CONJUG", "NOMIMG", "OBSERV", "ICM_CF", "CALL_C", "TIPCOB",
    "OBSOUT", "CODFID", "CONBOL", "DDTCON", "TELCON", "DDCCON", "CELCON", "E_MCON", "NOMTRA", "ID_ORG", "ID_EST",
    "ID_DAT", "LIMPAR", "EDICRE", "GLOBAL", "PP_FLG", "PP_INI", "PP_FIM", "PP_FIL", "PP_COD", "CODINA", "SIMPLE",
    "DUMMY", "NAOSPC", "ATUCUS", "FILCON", "CODCON", "CENCUS", "CCCPRE", "POREMP", "TIPEMP", "PEDELE", "USAREF",
    "REGESP", "DENEGA", "REPASE", "COD_RNTC"};
const char* const ColunasEndereco[] = {"CODFIL", "NUMEND", "ENDCOB", "ENDCOR", "FLGNAC", "CODLOG", "CODDDD", "CODCID",
                                       "NUMFAX", "NUMFON", "REGIAO", "CODCEP", "NUMERO", "BAIRRO", "COMPLE", "CONTAT",
                                       "LOCTRA", "ENDERE", "NOMCID", "SIGEST", "DDDFAX", "USA_NF", "CODARC", "TIPARC",
                                       "TIPEND", "OLDCID", "INSMUN"};
const char* const MarcasSpc[] = {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"};
const char* const ColunasSpc[] = {"TIPRES", "ALUFIN", "SALBAC", "SALBAS", "ANTMES", "ATUMES", "CANMES", "MORMES",
                                  "NUMCOC", "NUMCOD", "CIDNAS", "CARPRC", "CARPRO", "SERCAC", "SERCAR", "NUMCEL",
                                  "NUMTEL", "NOMLO1", "NOMLO2", "RGCONJ", "NACION", "ENDCO1", "ENDCO2", "FIRANT",
                                  "FIRATU", "FIRCON", "NOMSUP", "ENDLO1", "ENDLO2", "E_MAIL", "VLRRED", "ORIRED",
                                  "NUMDEP", "CASMES", "DDDCEL", "CODOCU", "CONOCU"};

// Columns of one alias, several to a line.
void Colunas(TSqlAdd& s, const char* alias, const char* const* nomes, int quantos)
{
    QString linha;
    for (int i = 0; i < quantos; ++i) {
        linha += QLatin1String(alias) + QLatin1Char('.') + QLatin1String(nomes[i]) + QLatin1Char(',');
        if (linha.size() > 90 || i == quantos - 1) {
            s.AdicionaLinha(QStringLiteral("       ") + linha);
            linha.clear();
        } else {
            linha += QLatin1Char(' ');
        }
    }
}

// A text of the sheet; a missing part reads as empty text (as Oracle concatenates).
QString Parte(const QString& coluna) { return QStringLiteral("COALESCE(%1, '')").arg(coluna); }

QString Dominio(const char* arquivo, const char* campo, const char* codigo, const char* nome)
{
    return QStringLiteral("       (SELECT MAX(DOM.DESDOM) FROM ZV_DOM DOM WHERE DOM.CODARQ = '%1' AND DOM.NOMCPO = '%2'"
                          " AND DOM.CODINT = %3) AS %4,")
        .arg(QLatin1String(arquivo), QLatin1String(campo), QLatin1String(codigo), QLatin1String(nome));
}
} // namespace

void MontaConsultaFicha(TZQuery* query, const QString& filial, const QString& codigo)
{
    TSqlAdd s = TSqlAdd::CreateQuery(query);
    s.AdicionaLinha(QStringLiteral("SELECT"));
    Colunas(s, "CLI", ColunasCliente, int(std::size(ColunasCliente)));
    s.AdicionaLinha(QStringLiteral("       CASE WHEN CLI.ESTRAN = 'T' THEN 'Sim' ELSE 'Não' END AS ESTRAN,"));
    s.AdicionaLinha(Dominio("CLI", "CODSEX", "CLI.CODSEX", "DESSEX"));
    s.AdicionaLinha(Dominio("CLI", "CODSEX", "CLI.SEXCON", "DESSEXCON"));
    s.AdicionaLinha(Dominio("CLI", "FLGTIP", "CLI.FLGTIP", "DESTIP"));
    s.AdicionaLinha(Dominio("CLI", "ESTCIV", "CLI.ESTCIV", "DESCIV"));
    s.AdicionaLinha(QStringLiteral("       DOC.DESDOC,"));
    Colunas(s, "ENDE", ColunasEndereco, int(std::size(ColunasEndereco)));
    s.AdicionaLinha(QStringLiteral("       ") + Parte(QStringLiteral("ENDE.CODDDD")) + QStringLiteral(" || ' ' || ")
                    + Parte(QStringLiteral("ENDE.NUMFON")) + QStringLiteral(" AS TELEFONE,"));
    s.AdicionaLinha(QStringLiteral("       REG.REGIAO AS DESREG, LOGR.TIPLOG,"));
    for (const char* m : MarcasSpc)
        s.AdicionaLinha(QStringLiteral("       CASE WHEN SPC.%1 = 'T' THEN 'Sim' ELSE 'Não' END AS %1,").arg(QLatin1String(m)));
    Colunas(s, "SPC", ColunasSpc, int(std::size(ColunasSpc)));
    s.AdicionaLinha(QStringLiteral("       SPC.ENDERE AS FIREND, SPC.COMPLE AS FIRCOM, OCU.DESOCU,"));
    s.AdicionaLinha(Dominio("SPC", "TIPRES", "SPC.TIPRES", "DESRES"));
    // The day, the month's name as NomeMes gives its first letter and the rest in lower case,
    // and the year.
    const QString mes = QStringLiteral("NomeMes(CAST(TO_CHAR(AGORA(), 'MM') AS NUMERIC), 9)");
    s.AdicionaLinha(QStringLiteral("       CAST(TO_CHAR(AGORA(), 'DD') || ' de ' || SUBSTR(%1, 1, 1) || LOWER(SUBSTR(%1, 2, 9))")
                        .arg(mes));
    s.AdicionaLinha(QStringLiteral("            || ' de ' || TO_CHAR(AGORA(), 'YYYY') AS VARCHAR(25)) AS DATA_EXTENSO,"));
    s.AdicionaLinha(QStringLiteral("       CLI.FILFIA, CLI.CODFIA, CAST(EXTENSO(CLI.VALOR1) AS VARCHAR(254)) AS VALOR1_EXTENSO,"));
    s.AdicionaLinha(QStringLiteral("       CAST(%1 || ' ' || %2 AS VARCHAR(254)) AS NOMCLI_FIA,")
                        .arg(Parte(QStringLiteral("FIA.NOMCLI")), Parte(QStringLiteral("FIA.ULTNOM"))));
    s.AdicionaLinha(QStringLiteral("       CAST(%1 || ' ' || %2 || ' ' || %3 || ' - ' || %4 AS VARCHAR(254)) AS ENDERECO_FIA,")
                        .arg(Parte(QStringLiteral("LOGF.TIPLOG")), Parte(QStringLiteral("ENDF.ENDERE")),
                             Parte(QStringLiteral("ENDF.NUMERO")), Parte(QStringLiteral("ENDF.BAIRRO"))));
    s.AdicionaLinha(QStringLiteral("       CAST(%1 || ' - ' || %2 || ' CEP: ' || %3 || '-' || %4 AS VARCHAR(254)) AS LOCAL_FIA,")
                        .arg(Parte(QStringLiteral("ENDF.NOMCID")), Parte(QStringLiteral("ENDF.SIGEST")),
                             Parte(QStringLiteral("ENDF.CODCEP")), Parte(QStringLiteral("ENDF.CODLOG"))));
    s.AdicionaLinha(QStringLiteral("       CAST(COALESCE(ENDF.NUMDOC, FIA.NUMDOC) AS VARCHAR(254)) AS NUMDOC_FIA,"));
    s.AdicionaLinha(QStringLiteral("       CAST(COALESCE(ENDF.INSEST, FIA.INSEST) AS VARCHAR(254)) AS INSEST_FIA,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CT1.NOMCT1 AS VARCHAR(254)) AS CATEGORIA1, CAST(CT2.NOMCT2 AS VARCHAR(254)) AS CATEGORIA2,"));
    s.AdicionaLinha(QStringLiteral("       CAST(CT3.NOMCT3 AS VARCHAR(254)) AS CATEGORIA3"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_CLI CLI"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_BAI BAI ON BAI.CODMUN = ENDE.CODCID AND BAI.NOMBAI = ENDE.BAIRRO"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_LOG LOGR ON LOGR.CODCEP = ENDE.CODCEP || ENDE.CODLOG AND LOGR.CODBAI = BAI.CODBAI"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_CLI FIA ON FIA.FILCLI = CLI.FILFIA AND FIA.CODCLI = CLI.CODFIA"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_END ENDF ON ENDF.FILCLI = FIA.FILCLI AND ENDF.CODCLI = FIA.CODCLI"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_BAI BAIF ON BAIF.CODMUN = ENDF.CODCID AND BAIF.NOMBAI = ENDF.BAIRRO"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN ZV_LOG LOGF ON LOGF.CODCEP = ENDF.CODCEP || ENDF.CODLOG AND LOGF.CODBAI = BAIF.CODBAI"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_DOC DOC ON DOC.TIPDOC = CLI.TIPDOC"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_OCU OCU ON OCU.CODTAB = SPC.CODOCU"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_CT1 CT1 ON CT1.CODTAB = CLI.CATEG1"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_CT2 CT2 ON CT2.CODTAB = CLI.CATEG2"));
    s.AdicionaLinha(QStringLiteral("  LEFT OUTER JOIN TD_CT3 CT3 ON CT3.CODTAB = CLI.CATEG3"));
    s.AdicionaLinha(QStringLiteral(" WHERE CLI.FILCLI = ") + QuotedStr(filial));
    s.AdicionaLinha(QStringLiteral("   AND CLI.CODCLI = ") + QuotedStr(CodigoParceiroArmazenado(codigo)));
    s.AdicionaLinha(QStringLiteral(" ORDER BY ENDE.CODFIL, ENDE.NUMEND, ENDF.CODFIL, ENDF.NUMEND"));
}
