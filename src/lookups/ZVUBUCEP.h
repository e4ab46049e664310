#pragma once
// ZVBuscaCep: the address component of an address-editing form. It refers to five edits of
// that form, each tied to a field of the form's dataset (VinculaCampo), and completes or
// checks the address through the postal-code tables:
//
//     ZVBuscaCep* cep = new ZVBuscaCep(this);   // named like any component
//     cep->Cep = edCEP; cep->CodLog = edCODLOG; cep->Endereco = edENDERE;
//     cep->Complemento = edCOMPLE; cep->Bairro = edBAIRRO;
//     cep->Busca(true, true, true);   // write back, say when not found, may show the dialog
//
// With prefix and suffix typed the street is looked up at once; with only the prefix the
// dialog opens on its postal-code tab; with no prefix on its address tab (see ZVFBUEND.h).
// Busca raises an exception when a property is not set (checked in the order above). The
// dialog is made on first use and freed with the component. An edit that goes away clears
// its property.
#include <QObject>
#include <QPointer>

class QLineEdit;

class ZVBuscaCep : public QObject {
    Q_OBJECT
public:
    explicit ZVBuscaCep(QObject* dono = nullptr);
    ~ZVBuscaCep() override;

    QPointer<QLineEdit> Cep;
    QPointer<QLineEdit> CodLog;
    QPointer<QLineEdit> Endereco;
    QPointer<QLineEdit> Complemento;
    QPointer<QLineEdit> Bairro;

    bool Busca(bool atualiza, bool mensagem, bool exibe);
};
