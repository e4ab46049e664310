/*
 * Classifies the system type of a hardware unit and keeps the owning list that units are added to,
 * sorted in and taken from.
 */
#include "ZVUHardware.h"
#include "ZVUMPBem.h"

#include <algorithm>

int THardware::TipoSistema() const
{
    if (!Item || Item->NCM != 84714900)
        return 0;
    return Item->TipoMPB == 1 ? 1 : 2;
}

THardwareList::THardwareList() = default;
THardwareList::~THardwareList() = default;

int THardwareList::Adiciona(THardware* unidade)
{
    m_itens.emplace_back(unidade);
    return Count() - 1;
}

std::unique_ptr<THardware> THardwareList::Extrai(int posicao)
{
    // The position must lie in 0..Count()-1; unlike Items, nothing checks it here.
    auto it = m_itens.begin() + posicao;
    // Moved out before the erase, which would otherwise destroy the unit.
    std::unique_ptr<THardware> unidade = std::move(*it);
    m_itens.erase(it);
    return unidade;
}

void THardwareList::OrdenaPorValorDecrescente()
{
    std::stable_sort(m_itens.begin(), m_itens.end(), [](const auto& a, const auto& b) { return a->Valor > b->Valor; });
}
