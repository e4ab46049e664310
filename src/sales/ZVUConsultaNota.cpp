/*
 * Pure decisions for the note window: permissions, flags and stored texts come in as arguments,
 * and rights, a list row or a padded key come out. The functions keep no state and do not call one
 * another, so they can run in any order. The rights structures start with everything denied, and
 * each rule only opens what its conditions grant.
 */
#include "ZVUConsultaNota.h"

#include "ZVUFNGER.h"

TDireitosLancamento DireitosLancamento(bool permissao196, bool permissao197, const QString& status)
{
    // Anything but 'P' counts as open, a blank status included.
    const bool aberto = status.trimmed() != QLatin1String("P");
    TDireitosLancamento d;
    d.valores = (permissao196 || permissao197) && aberto;
    d.tipo = permissao196 && aberto;
    return d;
}

bool ClienteAlteravel(bool permissao195, bool algumLancamentoPago)
{
    return permissao195 && !algumLancamentoPago;
}

TDireitosVenda DireitosVenda(bool permissao260, bool permissao331, const QString& financ, const QString& modnot,
                             bool multiplosVendedores)
{
    TDireitosVenda d;
    d.vendedores = permissao260;
    // Without several sellers the page keeps its default, Removida, whatever permission 260 says.
    if (multiplosVendedores)
        d.paginaVendedores = permissao260 ? TPaginaVendedores::Editavel : TPaginaVendedores::SomenteLeitura;
    d.indicador = permissao331 && financ == QLatin1String("T");
    const QString modelo = modnot.trimmed();
    d.documentoConsumidor = modelo != QLatin1String("1");
    d.cancelamentoSat = modelo == QLatin1String("59");
    return d;
}

bool DocumentoNaoExportado(const QString& docnfp)
{
    return docnfp.trimmed() == QLatin1String("00000000000000");
}

QString ObservacaoComNotaRelacionada(const QString& observacao, const QString& linha)
{
    if (linha.isEmpty() || observacao.contains(linha))
        return observacao;
    if (observacao.isEmpty())
        return linha;
    return observacao + QLatin1Char('\n') + linha;
}

int LinhaEnderecoGravado(const QList<TEnderecoLista>& lista, const QString& filial, const QString& numero)
{
    if (lista.isEmpty())
        return -1;
    bool ok = false;
    // Numbers compare as integers, so "007" finds 7. Text that is not a number leaves ok false,
    // matches no row and ends at the last one.
    const qint64 n = numero.trimmed().toLongLong(&ok);
    for (int i = 0; i < lista.size(); ++i)
        if (ok && lista[i].filial == filial && lista[i].numero == n)
            return i;
    return lista.size() - 1;
}

QString SerieNota(const QString& serie)
{
    return PreencheDireita(serie.trimmed(), QLatin1Char(' '), 2);
}

QString NumeroNota(const QString& numero)
{
    return PreencheEsquerda(numero, QLatin1Char(' '), 6);
}

QString EcfNota(const QString& ecf)
{
    return PreencheEsquerda(ecf, QLatin1Char('0'), 3);
}
