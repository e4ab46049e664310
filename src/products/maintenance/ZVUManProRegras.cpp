/*
 * Turns typed or stored values into derived figures, yes-or-no answers and column lists for
 * product editing. Each function works from its arguments alone; the only state kept is the
 * constant lists, built on first use and shared by later calls. Where a formula has no usable
 * result the function returns an empty optional, and NovaMarca an empty text, so the caller can
 * tell "leave the old value" from a new one. The freight and simulated-price formulas come in
 * pairs, each undoing the other.
 */
#include "ZVUManProRegras.h"

#include <algorithm>

namespace ManProRegras {

namespace {
// Letter case is ignored but blanks are not: a padded column name does not match.
bool Contem(const QStringList& lista, const QString& campo)
{
    return std::any_of(lista.begin(), lista.end(), [&campo](const QString& c) { return c.compare(campo, Qt::CaseInsensitive) == 0; });
}
} // namespace

double ValorFrete(double precom, double perfre) { return precom * perfre / 100; }

std::optional<double> PercentualFrete(double vlrfre, double precom)
{
    // Guards the division. With a price of 50, a freight of 5 gives 10 %, which ValorFrete turns
    // back into 5.
    if (precom == 0)
        return std::nullopt;
    return vlrfre * 100 / precom;
}

std::optional<double> Volume(double altura, double largura, double profundidade)
{
    if (altura <= 0 || largura <= 0 || profundidade <= 0)
        return std::nullopt;
    // Sizes of 10, 20 and 30 give 6000 / 100 = 60.
    return largura * profundidade * altura / 100;
}

double PrecoLiquido(double presim, double dacsim) { return presim * (1 + dacsim / 100); }

std::optional<double> PrecoSimulado(double preliq, double dacsim)
{
    // A DACSIM of 10 gives 1.1, so a net price of 110 goes back to 100.
    const double fator = 1 + dacsim / 100;
    if (fator == 0)
        return std::nullopt;
    return preliq / fator;
}

bool MarkupAceito(double markup) { return markup >= 0 && markup <= 99; }

bool AlteraCustoGrade(const QString& campo)
{
    static const QStringList colunas{QStringLiteral("PRECOM"), QStringLiteral("ICMCUS"), QStringLiteral("IPICUS"),
                                     QStringLiteral("OUTCUS"), QStringLiteral("VLRFRE"), QStringLiteral("PERFRE"),
                                     QStringLiteral("ICMTIP"), QStringLiteral("DACCUS"), QStringLiteral("AFICUS")};
    return Contem(colunas, campo);
}

bool AlteraCustoFornecedor(const QString& campo)
{
    // Holds the nine names of AlteraCustoGrade plus ALIFRE, PRESIM, PRELIQ and DACSIM. The lists
    // are separate, so a cost column common to both must be entered in each.
    static const QStringList colunas{QStringLiteral("PRECOM"), QStringLiteral("ICMCUS"), QStringLiteral("IPICUS"),
                                     QStringLiteral("OUTCUS"), QStringLiteral("VLRFRE"), QStringLiteral("PERFRE"),
                                     QStringLiteral("ALIFRE"), QStringLiteral("ICMTIP"), QStringLiteral("DACCUS"),
                                     QStringLiteral("AFICUS"), QStringLiteral("PRESIM"), QStringLiteral("PRELIQ"),
                                     QStringLiteral("DACSIM")};
    return Contem(colunas, campo);
}

bool GarantiaControlada(const QString& tipval)
{
    const QString t = tipval.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

QString CodigoServico(const QString& texto)
{
    QString codigo = texto;
    // "1234 - abc" has its '-' at index 5 and becomes "1234"; "123 - abc" has it at index 4 and
    // becomes "123". Once this cut is made only four characters remain, so the next test cannot
    // cut again.
    if (codigo.size() >= 6 && codigo.at(5) == QLatin1Char('-'))
        codigo = codigo.left(4);
    if (codigo.size() >= 5 && codigo.at(4) == QLatin1Char('-'))
        codigo = codigo.left(3);
    return codigo;
}

bool TamanhoNcmAceito(const QString& ncm)
{
    const int n = ncm.trimmed().size();
    return n == 8 || n == 2;
}

QString SemTeclasIgnoradasExcecaoIpi(const QString& texto)
{
    QString r = texto;
    r.remove(QLatin1Char(',')).remove(QLatin1Char('-')).remove(QLatin1Char('+'));
    return r;
}

QString NovaMarca(const QString& atual, TComandoMarcaManPro comando)
{
    const bool marcado = atual == QLatin1String("T");
    switch (comando) {
    // Only an exact "F" is marked. A blank value is left alone here, yet Inverte turns it into
    // "T".
    case TComandoMarcaManPro::Marca: return atual == QLatin1String("F") ? QStringLiteral("T") : QString();
    case TComandoMarcaManPro::Desmarca: return marcado ? QStringLiteral("F") : QString();
    case TComandoMarcaManPro::Inverte: return marcado ? QStringLiteral("F") : QStringLiteral("T");
    }
    return QString();
}

const QStringList& ColunasImpostoProduto()
{
    // The adjacent literals join before the split, so each piece but the last must end with a
    // comma, or two names would fuse into one. Blanks are not trimmed and would become part of a
    // name.
    static const QStringList c = QStringLiteral("RESIPI,TMP_RESIRR,ISEPIS,SUBFED,RETCOF,COD_EX,SITIPI,SITPIS,SITCOF,CODENQ,VLRPIS,"
                                                "VLRCOF,VENPIS,VENCOF,SITPISCOM,SITCOFCOM,TIPMPB,OBSMPB,CODNCM,VENPISIMP,VENCOFIMP,"
                                                "PER_II")
                                     .split(QLatin1Char(','));
    return c;
}

const QStringList& ColunasImpostoEstadual()
{
    static const QStringList c = QStringLiteral("SUBTRI,LUCSUB,RESICM,INSAGR,CALSUB,CODFIS,CODTRI,REDALI,REDESP,REDUC1,REDUC2,REDUME,"
                                                "REGESP,PERSRV,DUMMY,CODCFP,MVAVEN,MVAC04,MVAC07,MVAC12,ICMISE,REDSIM,FLGRED,"
                                                "REGESPIMP,REDICM,PERFCP")
                                     .split(QLatin1Char(','));
    return c;
}

const QStringList& ColunasImpostoFornecedor()
{
    static const QStringList c = QStringLiteral("FLGSUB,ICMTIP,PERIPI,PERICM_INT_ORIG,PERICM_INT_DEST,PERICM_FOR_DEST,REDICM,"
                                                "FLGRED_ICM_P_ST,PERMVA,ORIPRO,DESORI")
                                     .split(QLatin1Char(','));
    return c;
}

bool ReducaoInterestadualEditavel(const QString& estado, const QStringList& estadosFiliais, bool produtoModelo)
{
    // Only the state is trimmed; the branch list must hold its codes unpadded and in the same
    // letter case to match.
    return !produtoModelo && !estadosFiliais.contains(estado.trimmed());
}

} // namespace ManProRegras
