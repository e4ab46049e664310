/*
 * Decides on plain text values, without touching a dataset or a control, which items have an IPI
 * framing that contradicts their situation and whether a save affects the commissions; text that
 * cannot be read as a number becomes zero instead of an error.
 */
#include "ZVFCONNTGravaRegras.h"

#include "ZVUCurrency.h"

namespace {
int Inteiro(const QString& t)
{
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

Currency Valor(const QString& t)
{
    try {
        return t.trimmed().isEmpty() ? Currency::DoInteiro(0) : Currency::DoTexto(t.trimmed());
    } catch (...) {
        return Currency::DoInteiro(0);
    }
}
} // namespace

QString IncompatibilidadesIPI(const QList<TItemEnquadramento>& itens)
{
    QString linhas;
    for (const TItemEnquadramento& i : itens) {
        if (i.codenq.trimmed().isEmpty())
            continue;
        const int sit = Inteiro(i.sitipi);
        const int enq = Inteiro(i.codenq);
        const char* tipo = nullptr;
        // Situation 52 with framing 310 passes, with 120 it gets the exemption line. A framing
        // that is not a number counts as 0, which lies outside the three ranges.
        if ((sit == 2 || sit == 52) && !(enq >= 301 && enq <= 399))
            tipo = "Isenção";
        else if ((sit == 4 || sit == 54) && !(enq >= 1 && enq <= 99))
            tipo = "Imunidade";
        else if ((sit == 5 || sit == 55) && !(enq >= 101 && enq <= 199))
            tipo = "Suspensão";
        if (tipo)
            linhas += QStringLiteral("\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de ")
                + QString::fromUtf8(tipo) + QStringLiteral(" no Item: ") + i.numite;
    }
    return linhas;
}

bool ComissoesAfetadas(const TChavesComissao& antes, const TChavesComissao& agora, bool vendedoresAlterados)
{
    // The commission is compared as an amount, so a blank and a 0 are equal.
    return antes.filven + antes.codven != agora.filven + agora.codven
        || antes.filvdp + antes.codvdp != agora.filvdp + agora.codvdp
        || antes.filgui + antes.codgui != agora.filgui + agora.codgui || Valor(antes.cmsind) != Valor(agora.cmsind)
        || vendedoresAlterados;
}
