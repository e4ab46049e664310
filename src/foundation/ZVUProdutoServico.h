#pragma once
// A product or service item of a supplier's document (the key is the document key
// followed by the item number).
#include "ZVUMedida.h"
#include "ZVUZelvarList.h"

#include <QVariant>
#include <memory>

class TProdutoServico : public TZelvarObject {
public:
    explicit TProdutoServico(const QVariant& chave = QVariant()) : TZelvarObject(chave.toString()) {}
    QString Descricao;      // xProd
    QString CodigoBarras;   // cEAN
    QString Ncm;            // NCM
    QString CodigoProduto;  // cProd, the supplier's code
    // The commercial unit (uCom); owned.
    std::unique_ptr<TMedida> Medida;
    // The company's product once the item is matched: grade reference, basic reference,
    // product key (FILMAT, CODMAT), colour and size, description and its technical details.
    QString Referencia;
    QString ReferenciaBasica;
    QString FilialMaterial;
    QString CodigoMaterial;
    int CodigoCor = 0;
    int CodigoTamanho = 0;
    QString DescricaoMaterial;
    QString Especificacao;
    TZelvarList Lista;
    // The NCM when it has exactly 8 characters, else empty.
    QString ObtemNCM() const;
    // The bar code when it is a valid GTIN (8, 12, 13 or 14 digits with a right check
    // digit), else empty.
    QString ObtemEAN() const;
};

// True for 8, 12, 13 or 14 digits whose last is the GTIN check digit of the others.
bool ValidaGtin(const QString& codigo);
