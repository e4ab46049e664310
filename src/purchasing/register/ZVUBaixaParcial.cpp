/*
 * Matches receipts with order items by repeated subtraction. Adiciona creates numbered entries on
 * either side, Ordena puts both sides in order, and Processa lowers the balances pair by pair and
 * records each amount taken in Baixas. Guarda keeps ownership of the entries in m_entradas, so the
 * raw pointers in the lists live just as long as this object.
 */
#include "ZVUBaixaParcial.h"

#include "ZVUItemBaixaParcial.h"

#include <algorithm>

TBaixaParcial::TBaixaParcial() = default;
TBaixaParcial::~TBaixaParcial() = default;

TItemBaixaParcial* TBaixaParcial::Guarda(TItemBaixaParcial* item)
{
    m_entradas.emplace_back(item);
    return item;
}

void TBaixaParcial::Adiciona(const QString& chave, const QString& chaveGrade, int lado, double quantidade,
                             const QDateTime& data)
{
    ++m_contador;
    if (lado == 0)
        Recebimentos.Add(Guarda(new TItemBaixaParcial(ProximaSequencia(0), quantidade, data, chave, chaveGrade)));
    else if (lado == 1)
        Pedidos.Add(Guarda(new TItemBaixaParcial(ProximaSequencia(1), quantidade, data, chave, chaveGrade)));
}

int TBaixaParcial::ProximaSequencia(int lado)
{
    if (lado < 0 || lado > 2)
        return 0;
    return ++m_sequencias[lado];
}

static bool ComparaItens(const TItemBaixaParcial* a, const TItemBaixaParcial* b)
{
    if (a->ChaveGrade != b->ChaveGrade)
        return a->ChaveGrade < b->ChaveGrade;
    if (a->Data != b->Data)
        return a->Data < b->Data;
    // The sequence number decides between equal dates, so the order of the Adiciona calls matters.
    return a->Sequencia < b->Sequencia;
}

void TBaixaParcial::Ordena()
{
    std::stable_sort(Recebimentos.Itens.begin(), Recebimentos.Itens.end(), ComparaItens);
    std::stable_sort(Pedidos.Itens.begin(), Pedidos.Itens.end(), ComparaItens);
}

TItemBaixaParcialList* TBaixaParcial::Processa()
{
    Ordena();
    // Spent entries are skipped, not removed. A receipt of 10 against orders of 6 and 8 takes 6,
    // then 4, and leaves 4 open for the next receipt of that grade.
    for (TItemBaixaParcial* r : Recebimentos.Itens)
        for (TItemBaixaParcial* p : Pedidos.Itens) {
            const double saldoR = r->Saldo();
            const double saldoP = p->Saldo();
            if (r->ChaveGrade != p->ChaveGrade || saldoP <= 0 || saldoR <= 0)
                continue;
            const double q = saldoP - saldoR >= 0 ? saldoR : saldoP;
            r->Baixa(q);
            p->Baixa(q);
            TItemBaixaParcial* baixa = Guarda(TItemBaixaParcial::CreateCopia(*p));
            baixa->DefineVinculo(r->Chave);
            baixa->DefineQuantidade(q);
            baixa->Sequencia = ProximaSequencia(2);
            Baixas.Add(Guarda(TItemBaixaParcial::CreateCopia(*baixa)));
        }
    return Baixas.Count() > 0 ? &Baixas : nullptr;
}
