#pragma once
// The MP do Bem classifier: which units of a list of fiscal items fall under the incisos
// of the digital-inclusion incentive on computer goods.
//
// 1. AdicionaItem turns each item, unit by unit, into hardware units by its NCM, date,
//    PPB mark and MP do Bem type (ClassificaItem); an item that fits no rule is dropped.
// 2. EnquadraItens groups the units into qualifying sets within each inciso's ceiling:
//    one unit alone for incisos I, II, V, VI, VII and VIII, monitor + CPU + keyboard +
//    mouse for III, CPU + keyboard + mouse for IV.
// 3. Each item then says in QuantidadeEnquadrada how many of its units went into a set.
//
// The ceilings come from TD_MPB when the database has it (the 'TD_MPB' row of ZV_FUN),
// read once through a connection of the classifier's own; otherwise, and with an empty
// server, the fixed defaults apply (TabelaAusente). One evaluation:
//
//     mpb.AdicionaItem(...); mpb.EnquadraItens();
//     auto itens = mpb.ObtemItens(); qualifies = itens->Count() > 0 && itens->Items(0)->QuantidadeEnquadrada > 0;
//     mpb.Limpa();
#include "ZVUHardware.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TZConnection;

class TItemFiscal {
public:
    uint8_t TipoMPB = 0; // 'C' 1, 'T' 2, 'S' 3, 'R' 4, anything else 0
    QDateTime Data;
    bool PPB = false; // made under the basic productive process
    QString Chave;
    int32_t NCM = 0;
    QString Texto; // the caller's; not used by the classification
    int32_t Quantidade = 0;
    int32_t QuantidadeEnquadrada = 0;
    double Valor = 0; // unit value

    // The MP do Bem type of a type letter (first letter of the text).
    static uint8_t ConverteTipoMPB(const QString& tipo);
};

class TItemFiscalList {
public:
    TItemFiscalList();
    ~TItemFiscalList();
    TItemFiscalList(const TItemFiscalList&) = delete;
    TItemFiscalList& operator=(const TItemFiscalList&) = delete;
    int Adiciona(TItemFiscal* item);
    int Count() const { return int(m_itens.size()); }
    TItemFiscal* Items(int posicao) const { return m_itens.at(size_t(posicao)).get(); }
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TItemFiscal>> m_itens;
};

// A qualifying set. The first set of a key holds its units; a further set with the same
// key only counts (Quantidade + 1) and keeps its units there too.
class TConjunto {
public:
    virtual ~TConjunto();
    QString Chave;
    int32_t Quantidade = 1;
    std::vector<std::unique_ptr<THardware>> Unidades;
    // 1 to 8: the inciso the set was made under.
    virtual int Inciso() const = 0;
};

// Sets of one unit: the key is the unit's item key.
class TConjuntoUnidade : public TConjunto {
public:
    explicit TConjuntoUnidade(std::unique_ptr<THardware> unidade);
};
class TConjuntoIncisoI : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 1; }
};
class TConjuntoIncisoII : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 2; }
};
class TConjuntoIncisoV : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 5; }
};
class TConjuntoIncisoVI : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 6; }
};
class TConjuntoIncisoVII : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 7; }
};
class TConjuntoIncisoVIII : public TConjuntoUnidade {
public:
    using TConjuntoUnidade::TConjuntoUnidade;
    int Inciso() const override { return 8; }
};
// Monitor, CPU, keyboard and mouse; key "monitor|CPU|keyboard|mouse" of their item keys.
class TConjuntoIncisoIII : public TConjunto {
public:
    TConjuntoIncisoIII(std::unique_ptr<THardware> cpu, std::unique_ptr<THardware> monitor,
                       std::unique_ptr<THardware> mouse, std::unique_ptr<THardware> teclado);
    int Inciso() const override { return 3; }
};
// CPU, keyboard and mouse; key "CPU|keyboard|mouse".
class TConjuntoIncisoIV : public TConjunto {
public:
    TConjuntoIncisoIV(std::unique_ptr<THardware> cpu, std::unique_ptr<THardware> mouse,
                      std::unique_ptr<THardware> teclado);
    int Inciso() const override { return 4; }
};

class TConjuntoList {
public:
    TConjuntoList();
    ~TConjuntoList();
    TConjuntoList(const TConjuntoList&) = delete;
    TConjuntoList& operator=(const TConjuntoList&) = delete;
    int Adiciona(TConjunto* conjunto);
    int Count() const { return int(m_itens.size()); }
    TConjunto* Items(int posicao) const { return m_itens.at(size_t(posicao)).get(); }
    // The first set with exactly this key, of any inciso; null when none.
    TConjunto* ProcuraConjunto(const QString& chave) const;
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TConjunto>> m_itens;
};

// One TD_MPB row.
class TInciso {
public:
    int32_t Codigo = 0;   // CODTAB
    QString Descricao;    // DESMPB ("Inciso I" ... "Inciso VIII")
    double ValorMaximo = 0; // VLRMAX
    bool Ativo = false;   // MPBATI (loaded, not consulted)
};
using TIncisoList = std::vector<TInciso>;

class TMPBem {
public:
    // serverType "ORA" or "PG". An empty server makes no connection and uses the default
    // ceilings. Connection failures arrive as the connection helper's exceptions; a failure
    // while reading TD_MPB raises Exception("Não foi possível fazer conexão com o banco de
    // dados!\r\nVersão mínima para uso desta DLL é 5.0I.").
    TMPBem(const QString& server, const QString& database, const QString& serverType, const QString& user,
           const QString& password);
    ~TMPBem();
    TMPBem(const TMPBem&) = delete;
    TMPBem& operator=(const TMPBem&) = delete;

    // True when the ceilings are the defaults (no server, or no 'TD_MPB' feature row).
    bool TabelaAusente = false;

    void AdicionaItem(int32_t ncm, int32_t quantidade, double valor, const QString& texto, const QString& chave,
                      const QDateTime& data, const QString& tipo, bool ppb);
    void EnquadraItens();
    // Hands the items over (with their QuantidadeEnquadrada); the classifier keeps an empty
    // list of its own.
    std::unique_ptr<TItemFiscalList> ObtemItens();
    // Empties the hardware lists, the sets and the items, ready for the next evaluation.
    void Limpa();

    // The ceiling of an inciso by name ("Inciso II"), compared without case; 0 when TD_MPB
    // has no such row.
    double ObtemValorMaximo(const QString& inciso) const;
    const TIncisoList& Incisos() const { return m_incisos; }
    const TConjuntoList& Conjuntos() const { return m_conjuntos; }
    const TItemFiscalList& Itens() const { return *m_itens; }

private:
    void CarregaIncisos();
    void ClassificaItem(std::unique_ptr<TItemFiscal> item);
    double Teto(const QString& inciso, double padrao) const;
    void EnquadraUnidades(THardwareList& lista, const QString& inciso, double padrao, int numero);
    void EnquadraIncisoIII();
    void EnquadraIncisoIV();
    void RegistraConjunto(TConjunto* novo);

    std::unique_ptr<TZConnection> m_conexao;
    TConjuntoList m_conjuntos;
    std::unique_ptr<TItemFiscalList> m_itens;
    THardwareList m_cpus, m_monitores, m_mouses, m_notebooks, m_tablets, m_modems, m_teclados, m_smartphones,
        m_roteadores;
    TIncisoList m_incisos;
};
