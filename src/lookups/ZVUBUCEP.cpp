/*
 * Checks that the five address edits are set, then hands them with the three flags to the search
 * dialog, whose answer becomes the result of Busca. Later calls reuse the dialog made by the
 * first.
 */
#include "ZVUBUCEP.h"

#include "ZVFBUEND.h"
#include "ZVUZelvarException.h"

#include <QLineEdit>

ZVBuscaCep::ZVBuscaCep(QObject* dono)
    : QObject(dono)
{
}

ZVBuscaCep::~ZVBuscaCep()
{
    // An exception leaving a destructor would end the program, so a failure while freeing the
    // dialog is swallowed.
    try {
        delete frmBuscaEndereco;
    } catch (...) {
    }
    frmBuscaEndereco = nullptr;
}

bool ZVBuscaCep::Busca(bool atualiza, bool mensagem, bool exibe)
{
    const std::pair<const QPointer<QLineEdit>*, const char*> propriedades[] = {
        {&Cep, "Informe a propriedade Cep para o componente: "},
        {&CodLog, "Informe a propriedade CodLog  para o componente: "},
        {&Endereco, "Informe a propriedade Endereco para o componente: "},
        {&Complemento, "Informe a propriedade Complemento para o componente: "},
        {&Bairro, "Informe a propriedade Bairro para o componente: "},
    };
    for (const auto& [p, texto] : propriedades)
        if (p->isNull())
            throw Exception(QString::fromUtf8(texto) + objectName() + QLatin1Char('!'));
    if (!frmBuscaEndereco)
        frmBuscaEndereco = new TfrmBuscaEndereco();
    return frmBuscaEndereco->BuscaEndereco(Cep, CodLog, Endereco, Complemento, Bairro, atualiza, mensagem, exibe);
}
