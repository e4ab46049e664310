/*
 * Gathers the engine's messages in one object, created on first use, and turns them into text.
 * Messages pile up until Limpa or Inicializa, so without that call a new calculation would still
 * carry those of the one before.
 */
#include "ZVUImpostosValidacao.h"

#include "ZVUMensagemValidacao.h"

namespace {
TImpostosValidacao* GInstancia = nullptr;
}

TImpostosValidacao* TImpostosValidacao::Instancia()
{
    if (!GInstancia)
        GInstancia = new TImpostosValidacao;
    return GInstancia;
}

void TImpostosValidacao::Inicializa()
{
    Instancia()->Limpa();
}

QString TImpostosValidacao::IdentificaItem(int numero)
{
    return QStringLiteral("[ITEM: ") + QString::number(numero) + QLatin1Char(']');
}

TImpostosValidacao::~TImpostosValidacao()
{
    delete FMensagens;
    // Without this reset, Instancia would go on returning the deleted object instead of creating a
    // new one.
    if (GInstancia == this)
        GInstancia = nullptr;
}

void TImpostosValidacao::Limpa()
{
    delete FMensagens;
    FMensagens = new TMensagemValidacaoList;
}

void TImpostosValidacao::AdicionaMensagem(int tipo, const QString& prefixo, const QString& texto)
{
    // Tested before the list is created, so a debug message changes nothing.
    if (tipo == TMensagemValidacao::tmDebug)
        return;
    if (!FMensagens)
        FMensagens = new TMensagemValidacaoList;
    FMensagens->AdicionaMensagem(tipo, prefixo, texto);
}

bool TImpostosValidacao::TemMensagens() const
{
    // The list is null until the first Limpa or stored message, which counts as no messages.
    return FMensagens && FMensagens->Count() > 0;
}

void TImpostosValidacao::MontaTexto(int maximo, QString& texto) const
{
    // Cleared first, so that without a list the caller gets an empty text and not its old
    // contents.
    texto.clear();
    if (FMensagens)
        FMensagens->MontaTexto(maximo, false, texto);
}

QString TImpostosValidacao::MontaTexto(int maximo) const
{
    QString texto;
    MontaTexto(maximo, texto);
    return texto;
}

void AdicionaMensagemImpostos(const QString& texto, const QString& prefixo)
{
    TImpostosValidacao::Instancia()->AdicionaMensagem(0, prefixo, texto);
}
