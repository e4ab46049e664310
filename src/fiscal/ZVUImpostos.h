#pragma once
// The tax engine's facade: the one object a caller talks to. It owns the settings, the
// document (with everything under it) and the calculator of the last calculation.
//     TImpostos impostos;
//     impostos.Configuracoes = new TImpostosConfiguracoes;
//     impostos.Documento = new TImpostosDocumento;   // filled field by field
//     impostos.CalculaImpostos();                      // raises Exception listing every problem
//     impostos.Documento->ObtemItem(chave)->ValorICMS ...
#include <QString>

class TImpostosConfiguracoes;
class TImpostosDocumento;
class TCalculoImpostosClass;

class TImpostos {
public:
    TImpostos();
    ~TImpostos();
    TImpostos(const TImpostos&) = delete;
    TImpostos& operator=(const TImpostos&) = delete;

    TImpostosConfiguracoes* Configuracoes = nullptr;
    TImpostosDocumento* Documento = nullptr;
    TCalculoImpostosClass* CalculoImpostos = nullptr;
    bool Calculado = false;

    // Clears the collector, runs the calculator of the nature (14 import, any other type
    // sales) and raises one Exception whose text lists every collected message. A
    // document without items is left as it is.
    void CalculaImpostos();
};
