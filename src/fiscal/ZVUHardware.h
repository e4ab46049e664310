#pragma once
// Hardware units of the MP do Bem classification: each unit of a fiscal item becomes one
// unit of a kind (notebook, monitor, CPU, keyboard, mouse, modem, tablet, smartphone,
// router), carrying the item's value (0 for the extra parts of a system item), mark and
// date. A unit that enters a qualifying set is marked Enquadrado.
#include <QDateTime>
#include <memory>
#include <vector>

class TItemFiscal;

class THardware {
public:
    virtual ~THardware() = default;
    bool Enquadrado = false;
    TItemFiscal* Item = nullptr; // not owned
    double Valor = 0;
    bool PPB = false;
    QDateTime Data;
    // 1: its item is a system (NCM 84714900) of kind 'C' (CPU, keyboard and mouse);
    // 2: a system of any other kind (CPU and monitor, all in one); 0 otherwise.
    int TipoSistema() const;
};

class TNotebook : public THardware {};
class TMonitor : public THardware {};
class TCPU : public THardware {};
class TTeclado : public THardware {};
class TMouse : public THardware {};
class TModem : public THardware {};
class TTablet : public THardware {};
class TSmartphone : public THardware {};
class TRoteador : public THardware {};

// An owning list of units of one kind.
class THardwareList {
public:
    THardwareList();
    ~THardwareList();
    THardwareList(const THardwareList&) = delete;
    THardwareList& operator=(const THardwareList&) = delete;

    int Adiciona(THardware* unidade);
    int Count() const { return int(m_itens.size()); }
    THardware* Items(int posicao) const { return m_itens.at(size_t(posicao)).get(); }
    // Takes the unit out of the list (the next one moves into its place) and hands it over.
    std::unique_ptr<THardware> Extrai(int posicao);
    // Largest value first; units of equal value keep their order.
    void OrdenaPorValorDecrescente();
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<THardware>> m_itens;
};
