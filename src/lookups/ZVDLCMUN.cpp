/*
 * Builds the municipality search over ZV_MUN and keeps one shared data module for it, created on
 * the first call to CriaDmLocalizaMunicipios. MontaSqlMunicipios only adds clauses to the TSqlAdd
 * it is handed; running the statement is left to the caller.
 */
#include "ZVDLCMUN.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmLocalizaMunicipios* dmLocalizaMunicipios = nullptr;

TdmLocalizaMunicipios* CriaDmLocalizaMunicipios()
{
    if (!dmLocalizaMunicipios)
        dmLocalizaMunicipios = new TdmLocalizaMunicipios();
    return dmLocalizaMunicipios;
}

static TRegistraCriacaoInicial s_registro(323, "dmLocalizaMunicipios",
                                          [](QObject*) -> QObject* { return CriaDmLocalizaMunicipios(); });

bool TFiltroMunicipio::Vazio() const
{
    // Trimming serves the blank test alone; MontaSqlMunicipios puts the untrimmed text into the
    // statement.
    return nome.trimmed().isEmpty() && uf.trimmed().isEmpty() && contem.trimmed().isEmpty() && cep.trimmed().isEmpty();
}

void MontaSqlMunicipios(TSqlAdd& sql, const TFiltroMunicipio& f)
{
    // The typed texts reach the statement byte for byte, their quotes doubled.
    sql.AdicionaLinha(QStringLiteral("SELECT *"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_MUN"));
    // Always true, so each optional condition below can begin with AND whichever filters are
    // filled.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1 = 1"));
    sql.AdicionaFormatoSql(QStringLiteral("   AND UPPER(NOMCID) LIKE '%s'"), !f.nome.trimmed().isEmpty(),
                           {f.nome + QStringLiteral("%")});
    sql.AdicionaFormatoSql(QStringLiteral("   AND UPPER(NOMCID) LIKE '%s'"), !f.contem.trimmed().isEmpty(),
                           {QStringLiteral("%") + f.contem + QStringLiteral("%")});
    // The two bounds go in together or not at all: a row matches when CEPINI <= typed code <=
    // CODCEP.
    const bool cep = !f.cep.trimmed().isEmpty();
    sql.AdicionaFormatoSql(QStringLiteral("   AND CEPINI <= '%s'"), cep, {f.cep});
    sql.AdicionaFormatoSql(QStringLiteral("   AND CODCEP >= '%s'"), cep, {f.cep});
    sql.AdicionaFormatoSql(QStringLiteral("   AND SIGEST = '%s'"), !f.uf.trimmed().isEmpty(), {f.uf});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY NOMCID"));
}

TdmLocalizaMunicipios::TdmLocalizaMunicipios(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmLocalizaMunicipios"));
    qrMun = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qrMun->Name = QStringLiteral("qrMun");
    qrMun->SQL().Add(QStringLiteral("SELECT * "));
    qrMun->SQL().Add(QStringLiteral("  FROM ZV_MUN"));
}

TdmLocalizaMunicipios::~TdmLocalizaMunicipios()
{
    // A second instance with its own connection must not clear the shared pointer when it dies.
    if (dmLocalizaMunicipios == this)
        dmLocalizaMunicipios = nullptr;
}
