/*
 * Splits fiscal items into single units, gathers the units into sets that fit under a ceiling, and
 * counts the result back on the items. ClassificaItem fills one hardware list per kind; the
 * Enquadra methods take units out of those lists and RegistraConjunto files them as sets, so a
 * unit serves in one set at most. Units point to items held in m_itens, so the items must outlive
 * any use of that pointer. The ceilings are settled in the constructor, EnquadraItens works on
 * what has been added so far, and Limpa prepares another round.
 */
#include "ZVUMPBem.h"
#include "ZVUDataSet.h"
#include "ZVUFabricaConexaoUni.h"
#include "ZVUHelperConexaoUni.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <algorithm>
#include <initializer_list>

namespace {
// The incentive limit is compared with a strict "less than", so the last qualifying moment is the
// end of 31 December 2015.
const QDateTime cLimiteIncentivo(QDate(2016, 1, 1), QTime(0, 0));
const QDateTime cMp2005(QDate(2005, 12, 6), QTime(0, 0));
const QDateTime cPpb2012(QDate(2012, 4, 3), QTime(0, 0));
const QDateTime cPpb2013(QDate(2013, 4, 9), QTime(0, 0));

bool Um(int32_t ncm, std::initializer_list<int32_t> ncms) { return std::find(ncms.begin(), ncms.end(), ncm) != ncms.end(); }

bool EhMonitor(int32_t ncm)
{
    return (ncm >= 84716070 && ncm <= 84716079)
        || Um(ncm, {85284110, 85284120, 85284910, 85284921, 85284929, 85285110, 85285120, 85285910, 85285920, 85287200});
}

// Notebooks, CPUs and systems: from 6 December 2005, and with PPB after 9 April 2013.
bool DataComputador(const TItemFiscal& item)
{
    // The upper limit is midnight at the start of 9 April 2013: without PPB, an item dated exactly
    // then still passes, and one dated 10:00 that day does not.
    return item.Data >= cMp2005 && (item.Data <= cPpb2013 || item.PPB);
}

// The unit copies date and PPB but only points to its item, through which the qualified count is
// written back. The value is a parameter because parts of a system are created with 0 instead of
// the item's value.
template <class T>
void CriaUnidade(THardwareList& lista, TItemFiscal* item, double valor)
{
    auto* u = new T;
    u->Item = item;
    u->Valor = valor;
    u->PPB = item->PPB;
    u->Data = item->Data;
    lista.Adiciona(u);
}

template <class T>
void CriaUnidades(THardwareList& lista, TItemFiscal* item)
{
    // A quantity of zero or less creates no units; the item itself is still kept, with
    // QuantidadeEnquadrada at 0.
    for (int32_t i = 0; i < item->Quantidade; ++i)
        CriaUnidade<T>(lista, item, item->Valor);
}

// A monitor goes with a CPU unless exactly one of them is part of an all-in-one system,
// or both are but of different items.
bool MesmoSistemaComMonitor(const THardware& monitor, const THardware& cpu)
{
    // The keys are compared, not the item pointers, so two units of the same system item match
    // even when they come from different physical units of it.
    const bool m = monitor.TipoSistema() == 2, c = cpu.TipoSistema() == 2;
    return (!m && !c) || (m && c && monitor.Item->Chave == cpu.Item->Chave);
}

// The same for a CPU with a keyboard or a mouse and the systems sold with both.
bool MesmoSistemaComTeclado(const THardware& cpu, const THardware& peca)
{
    const bool c = cpu.TipoSistema() == 1, p = peca.TipoSistema() == 1;
    return (!c && !p) || (c && p && cpu.Item->Chave == peca.Item->Chave);
}

const QString cErroLeitura =
    QStringLiteral("Não foi possível fazer conexão com o banco de dados!\r\nVersão mínima para uso desta DLL é 5.0I.");
} // namespace

// ---------------------------------------------------------------- items

uint8_t TItemFiscal::ConverteTipoMPB(const QString& tipo)
{
    // at(0) needs at least one character, hence the early return. Only capitals are recognised:
    // "C" gives 1, while "c" gives 0.
    if (tipo.isEmpty())
        return 0;
    switch (tipo.at(0).unicode()) {
    case 'C': return 1;
    case 'T': return 2;
    case 'S': return 3;
    case 'R': return 4;
    default: return 0;
    }
}

TItemFiscalList::TItemFiscalList() = default;
TItemFiscalList::~TItemFiscalList() = default;

int TItemFiscalList::Adiciona(TItemFiscal* item)
{
    m_itens.emplace_back(item);
    return Count() - 1;
}

// ---------------------------------------------------------------- sets

TConjunto::~TConjunto() = default;

TConjuntoUnidade::TConjuntoUnidade(std::unique_ptr<THardware> unidade)
{
    // The key has to be read before the move, which leaves unidade null.
    Chave = unidade->Item->Chave;
    Unidades.push_back(std::move(unidade));
}

TConjuntoIncisoIII::TConjuntoIncisoIII(std::unique_ptr<THardware> cpu, std::unique_ptr<THardware> monitor,
                                       std::unique_ptr<THardware> mouse, std::unique_ptr<THardware> teclado)
{
    // Built before the moves below empty the pointers. The key's order (monitor, CPU, keyboard,
    // mouse) differs from the order in Unidades. A monitor of item M with a keyboard-and-mouse
    // system of item S gives "M|S|S|S".
    Chave = monitor->Item->Chave + QLatin1Char('|') + cpu->Item->Chave + QLatin1Char('|') + teclado->Item->Chave
        + QLatin1Char('|') + mouse->Item->Chave;
    Unidades.push_back(std::move(cpu));
    Unidades.push_back(std::move(monitor));
    Unidades.push_back(std::move(mouse));
    Unidades.push_back(std::move(teclado));
}

TConjuntoIncisoIV::TConjuntoIncisoIV(std::unique_ptr<THardware> cpu, std::unique_ptr<THardware> mouse,
                                     std::unique_ptr<THardware> teclado)
{
    Chave = cpu->Item->Chave + QLatin1Char('|') + teclado->Item->Chave + QLatin1Char('|') + mouse->Item->Chave;
    Unidades.push_back(std::move(cpu));
    Unidades.push_back(std::move(mouse));
    Unidades.push_back(std::move(teclado));
}

TConjuntoList::TConjuntoList() = default;
TConjuntoList::~TConjuntoList() = default;

int TConjuntoList::Adiciona(TConjunto* conjunto)
{
    m_itens.emplace_back(conjunto);
    return Count() - 1;
}

TConjunto* TConjuntoList::ProcuraConjunto(const QString& chave) const
{
    for (const auto& c : m_itens)
        if (c->Chave == chave)
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- classifier

TMPBem::TMPBem(const QString& server, const QString& database, const QString& serverType, const QString& user,
               const QString& password)
    : m_itens(std::make_unique<TItemFiscalList>())
{
    // Without a server m_conexao stays null and m_incisos stays empty, so Teto has to rely on the
    // defaults.
    if (server.isEmpty()) {
        TabelaAusente = true;
        return;
    }
    m_conexao.reset(TFabricaConexaoUni::CriaConexao(server, database, serverType, user, password));
    TZConnection* conexao = m_conexao.get();
    THelperConexaoUni::Conecta(conexao);
    CarregaIncisos();
}

TMPBem::~TMPBem()
{
    Limpa();
    THelperConexaoUni::Desconecta(m_conexao.get());
}

void TMPBem::CarregaIncisos()
{
    TZQuery q(m_conexao.get());
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS EXISTE FROM ZV_FUN"));
    sql.AdicionaLinha(QStringLiteral("WHERE NOMFUN = CAST(TRIM('TD_MPB') AS CHAR(10))"));
    q.Open();
    // This first query runs outside the try block, so its failures reach the caller unchanged;
    // only errors from the TD_MPB reading below are replaced by cErroLeitura.
    if (!(q.FieldByName(QStringLiteral("EXISTE")).AsInteger() > 0)) {
        TabelaAusente = true;
        return;
    }
    try {
        q.Close();
        TSqlAdd tabela(q);
        tabela.AdicionaLinha(QStringLiteral("SELECT * FROM TD_MPB"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            TInciso inciso;
            inciso.Codigo = int32_t(q.FieldByName(QStringLiteral("CODTAB")).AsInteger());
            inciso.Descricao = q.FieldByName(QStringLiteral("DESMPB")).AsString();
            inciso.ValorMaximo = q.FieldByName(QStringLiteral("VLRMAX")).AsFloat();
            inciso.Ativo = q.FieldByName(QStringLiteral("MPBATI")).AsString() == QLatin1String("T");
            m_incisos.push_back(inciso);
        }
    } catch (const std::exception&) {
        // The original error text is dropped here. Because the constructor makes this call, the
        // exception also means that no TMPBem with half-read ceilings comes into being.
        throw Exception(cErroLeitura);
    }
}

double TMPBem::ObtemValorMaximo(const QString& inciso) const
{
    const QString nome = inciso.toUpper();
    // The first matching row wins, and the query sets no order, so descriptions should be unique
    // in the table.
    for (const TInciso& i : m_incisos)
        if (i.Descricao.toUpper() == nome)
            return i.ValorMaximo;
    return 0;
}

double TMPBem::Teto(const QString& inciso, double padrao) const
{
    // Once the table is in use, padrao is ignored: an inciso without a row gets a ceiling of 0,
    // not its default, and a unit with a positive value can no longer qualify under it.
    return TabelaAusente ? padrao : ObtemValorMaximo(inciso);
}

void TMPBem::AdicionaItem(int32_t ncm, int32_t quantidade, double valor, const QString& texto, const QString& chave,
                          const QDateTime& data, const QString& tipo, bool ppb)
{
    auto item = std::make_unique<TItemFiscal>();
    item->NCM = ncm;
    item->Quantidade = quantidade;
    item->Valor = valor;
    item->Texto = texto;
    item->Chave = chave;
    item->Data = data;
    item->TipoMPB = TItemFiscal::ConverteTipoMPB(tipo);
    item->PPB = ppb;
    ClassificaItem(std::move(item));
}

// Tests the rules from top to bottom and applies the first that matches. In each branch the item
// is stored before its units are created, so that the pointer they receive already has a lasting
// owner; with no match, dono deletes the item on return.
void TMPBem::ClassificaItem(std::unique_ptr<TItemFiscal> dono)
{
    TItemFiscal& item = *dono;
    const int32_t ncm = item.NCM;
    const QDateTime& d = item.Data;
    // Taken before guarda releases dono, which is null afterwards; p and the reference item remain
    // usable because m_itens then owns the object.
    TItemFiscal* p = dono.get();
    const auto guarda = [&] { m_itens->Adiciona(dono.release()); };

    if (Um(ncm, {85176241, 85176277}) && d >= cPpb2013 && item.PPB && item.TipoMPB == 4) {
        guarda();
        CriaUnidades<TRoteador>(m_roteadores, p);
    } else if (ncm == 85171231 && d >= cPpb2013 && item.PPB && item.TipoMPB == 3) {
        guarda();
        CriaUnidades<TSmartphone>(m_smartphones, p);
    } else if (Um(ncm, {84713012, 84713019, 84713090}) && DataComputador(item)) {
        guarda();
        CriaUnidades<TNotebook>(m_notebooks, p);
    } else if (ncm > 84714099 && ncm <= 84714199 && d >= cPpb2012 && item.PPB) {
        // The range starts just above 84714099, so it covers 84714100 to 84714199.
        guarda();
        CriaUnidades<TTablet>(m_tablets, p);
    } else if (Um(ncm, {85176255, 85176262, 85176272}) && d >= cPpb2012) {
        guarda();
        CriaUnidades<TModem>(m_modems, p);
    } else if (EhMonitor(ncm)) {
        guarda();
        CriaUnidades<TMonitor>(m_monitores, p);
    } else if (ncm == 84715010 && DataComputador(item)) {
        guarda();
        CriaUnidades<TCPU>(m_cpus, p);
    } else if (ncm == 84716052) {
        guarda();
        CriaUnidades<TTeclado>(m_teclados, p);
    } else if (ncm == 84716053) {
        guarda();
        CriaUnidades<TMouse>(m_mouses, p);
    } else if (ncm == 84714900 && DataComputador(item)) {
        guarda();
        // Each unit of a system brings its parts along, of value 0.
        for (int32_t i = 0; i < p->Quantidade; ++i) {
            // The CPU carries the whole price, so a set's sum counts it once. Two systems of type
            // 1 at 1800 give two CPUs of 1800 plus two keyboards and two mice of 0; any other type
            // brings a monitor instead.
            CriaUnidade<TCPU>(m_cpus, p, p->Valor);
            if (p->TipoMPB == 1) {
                CriaUnidade<TTeclado>(m_teclados, p, 0);
                CriaUnidade<TMouse>(m_mouses, p, 0);
            } else {
                CriaUnidade<TMonitor>(m_monitores, p, 0);
            }
        }
    }
    // Anything else is dropped with its item.
}

void TMPBem::RegistraConjunto(TConjunto* novo)
{
    // Takes ownership at once, so on a merge the new set is deleted on return, after its units
    // have moved to the existing one. Two notebooks of item 10 end as one set with Quantidade 2
    // and two units.
    std::unique_ptr<TConjunto> dono(novo);
    if (TConjunto* existente = m_conjuntos.ProcuraConjunto(novo->Chave)) {
        ++existente->Quantidade;
        for (auto& u : novo->Unidades)
            existente->Unidades.push_back(std::move(u));
        return;
    }
    m_conjuntos.Adiciona(dono.release());
}

// Tests each unit alone and moves those that qualify into one-unit sets; the rest stay in the list
// for later steps. A value equal to the ceiling qualifies.
void TMPBem::EnquadraUnidades(THardwareList& lista, const QString& inciso, double padrao, int numero)
{
    const double teto = Teto(inciso, padrao);
    int i = 0;
    while (i < lista.Count()) {
        THardware& u = *lista.Items(i);
        bool qualifica = u.Data < cLimiteIncentivo && u.Valor <= teto;
        // Inciso V has a fixed ceiling of 150 for units dated before 9 April 2013, whatever the
        // table says. With the default of 200, a modem of 180 fails if dated 2012 and passes if
        // dated May 2013.
        if (numero == 5)
            qualifica = u.Data < cLimiteIncentivo && (u.Data < cPpb2013 ? u.Valor <= 150 : u.Valor <= teto);
        if (!qualifica) {
            // The index advances only past units that stay; after Extrai the next unit has moved
            // into position i.
            ++i;
            continue;
        }
        u.Enquadrado = true;
        ++u.Item->QuantidadeEnquadrada;
        std::unique_ptr<THardware> unidade = lista.Extrai(i);
        switch (numero) {
        case 1: RegistraConjunto(new TConjuntoIncisoI(std::move(unidade))); break;
        case 2: RegistraConjunto(new TConjuntoIncisoII(std::move(unidade))); break;
        case 5: RegistraConjunto(new TConjuntoIncisoV(std::move(unidade))); break;
        case 6: RegistraConjunto(new TConjuntoIncisoVI(std::move(unidade))); break;
        case 7: RegistraConjunto(new TConjuntoIncisoVII(std::move(unidade))); break;
        default: RegistraConjunto(new TConjuntoIncisoVIII(std::move(unidade))); break;
        }
    }
}

// For each monitor, looks for the first CPU, keyboard and mouse in list order that match and fit
// together, so the sorting in EnquadraItens decides which units are taken. With a ceiling of 4000,
// a monitor of 900 skips a CPU of 3500 (4400) and accepts one of 2800 with a keyboard of 100 and a
// mouse of 50 (3850).
void TMPBem::EnquadraIncisoIII()
{
    const double teto = Teto(QStringLiteral("Inciso III"), 4000);
    int m = 0;
    while (m < m_monitores.Count()) {
        THardware& monitor = *m_monitores.Items(m);
        int achouCpu = -1, achouTeclado = -1, achouMouse = -1;
        if (monitor.Data < cLimiteIncentivo && monitor.Valor <= teto && m_cpus.Count() > 0 && m_teclados.Count() > 0
            && m_mouses.Count() > 0) {
            // achouMouse is the last part found and so doubles as the stop signal for the two
            // outer loops, while the break ends the innermost one.
            for (int c = 0; c < m_cpus.Count() && achouMouse < 0; ++c) {
                const THardware& cpu = *m_cpus.Items(c);
                const double somaCpu = monitor.Valor + cpu.Valor;
                // Abandoning a partial sum above the ceiling saves the inner loops and loses
                // nothing as long as part values are not negative.
                if (!MesmoSistemaComMonitor(monitor, cpu) || !(somaCpu <= teto))
                    continue;
                for (int k = 0; k < m_teclados.Count() && achouMouse < 0; ++k) {
                    const THardware& teclado = *m_teclados.Items(k);
                    const double somaTeclado = somaCpu + teclado.Valor;
                    if (!MesmoSistemaComTeclado(cpu, teclado) || !(somaTeclado <= teto))
                        continue;
                    for (int s = 0; s < m_mouses.Count(); ++s) {
                        const THardware& mouse = *m_mouses.Items(s);
                        if (MesmoSistemaComTeclado(cpu, mouse) && somaTeclado + mouse.Valor <= teto) {
                            achouCpu = c;
                            achouTeclado = k;
                            achouMouse = s;
                            break;
                        }
                    }
                }
            }
        }
        if (achouMouse < 0) {
            ++m;
            continue;
        }
        THardware* cpu = m_cpus.Items(achouCpu);
        THardware* teclado = m_teclados.Items(achouTeclado);
        THardware* mouse = m_mouses.Items(achouMouse);
        for (THardware* u : {&monitor, cpu, teclado, mouse})
            u->Enquadrado = true;
        // Each item counts once per set: a system's own parts are not counted again.
        switch (cpu->TipoSistema()) {
        // Here the CPU, keyboard and mouse come from the same system item, so that item gains one
        // for the three units and the monitor's item gains its own.
        case 1:
            ++cpu->Item->QuantidadeEnquadrada;
            ++monitor.Item->QuantidadeEnquadrada;
            break;
        // Here the monitor came with the CPU's system item and is covered by its count; the
        // keyboard and mouse are separate items.
        case 2:
            ++cpu->Item->QuantidadeEnquadrada;
            ++teclado->Item->QuantidadeEnquadrada;
            ++mouse->Item->QuantidadeEnquadrada;
            break;
        default:
            for (THardware* u : {&monitor, cpu, teclado, mouse})
                ++u->Item->QuantidadeEnquadrada;
            break;
        }
        // Each index belongs to a different list, so one extraction does not shift the others.
        // Position m then holds the next monitor, which is why the loop does not advance it.
        auto uCpu = m_cpus.Extrai(achouCpu);
        auto uTeclado = m_teclados.Extrai(achouTeclado);
        auto uMouse = m_mouses.Extrai(achouMouse);
        auto uMonitor = m_monitores.Extrai(m);
        // The four arguments share one type, so swapping two of them would compile and silently
        // produce a wrong key.
        RegistraConjunto(new TConjuntoIncisoIII(std::move(uCpu), std::move(uMonitor), std::move(uMouse), std::move(uTeclado)));
    }
}

// Works like inciso III without a monitor, on the CPUs, keyboards and mice that step left over.
// Under 2100, a CPU of 1900 with a keyboard of 150 refuses a mouse of 60 (2110) and takes one of
// 40 (2090).
void TMPBem::EnquadraIncisoIV()
{
    const double teto = Teto(QStringLiteral("Inciso IV"), 2100);
    int c = 0;
    while (c < m_cpus.Count()) {
        THardware& cpu = *m_cpus.Items(c);
        int achouTeclado = -1, achouMouse = -1;
        if (cpu.Data < cLimiteIncentivo && cpu.Valor <= teto && m_teclados.Count() > 0 && m_mouses.Count() > 0) {
            for (int k = 0; k < m_teclados.Count() && achouMouse < 0; ++k) {
                const THardware& teclado = *m_teclados.Items(k);
                const double somaTeclado = cpu.Valor + teclado.Valor;
                if (!MesmoSistemaComTeclado(cpu, teclado) || !(somaTeclado <= teto))
                    continue;
                for (int s = 0; s < m_mouses.Count(); ++s) {
                    const THardware& mouse = *m_mouses.Items(s);
                    if (MesmoSistemaComTeclado(cpu, mouse) && somaTeclado + mouse.Valor <= teto) {
                        achouTeclado = k;
                        achouMouse = s;
                        break;
                    }
                }
            }
        }
        if (achouMouse < 0) {
            ++c;
            continue;
        }
        THardware* teclado = m_teclados.Items(achouTeclado);
        THardware* mouse = m_mouses.Items(achouMouse);
        for (THardware* u : {&cpu, teclado, mouse})
            u->Enquadrado = true;
        ++cpu.Item->QuantidadeEnquadrada;
        // For system type 1 the keyboard and mouse belong to the CPU's own item, already counted
        // above; counting them again would add three for one system.
        if (cpu.TipoSistema() != 1) {
            ++teclado->Item->QuantidadeEnquadrada;
            ++mouse->Item->QuantidadeEnquadrada;
        }
        auto uTeclado = m_teclados.Extrai(achouTeclado);
        auto uMouse = m_mouses.Extrai(achouMouse);
        auto uCpu = m_cpus.Extrai(c);
        RegistraConjunto(new TConjuntoIncisoIV(std::move(uCpu), std::move(uMouse), std::move(uTeclado)));
    }
}

void TMPBem::EnquadraItens()
{
    // The lists left unsorted hold kinds that are judged one by one, where order cannot change
    // which units qualify.
    for (THardwareList* l : {&m_cpus, &m_monitores, &m_mouses, &m_notebooks, &m_teclados})
        l->OrdenaPorValorDecrescente();
    EnquadraUnidades(m_notebooks, QStringLiteral("Inciso II"), 4000, 2);
    EnquadraUnidades(m_modems, QStringLiteral("Inciso V"), 200, 5);
    EnquadraUnidades(m_tablets, QStringLiteral("Inciso VI"), 2500, 6);
    EnquadraIncisoIII();
    EnquadraIncisoIV();
    EnquadraUnidades(m_cpus, QStringLiteral("Inciso I"), 2000, 1);
    EnquadraUnidades(m_smartphones, QStringLiteral("Inciso VII"), 1500, 7);
    EnquadraUnidades(m_roteadores, QStringLiteral("Inciso VIII"), 150, 8);
}

std::unique_ptr<TItemFiscalList> TMPBem::ObtemItens()
{
    std::unique_ptr<TItemFiscalList> itens = std::move(m_itens);
    // A new list is needed because Itens, Limpa and ClassificaItem use m_itens without a null
    // check. Units still in the lists or sets point to the items handed over, so the caller's list
    // must live while those units' items are read.
    m_itens = std::make_unique<TItemFiscalList>();
    return itens;
}

void TMPBem::Limpa()
{
    // Units and sets go before the items they point to. The ceilings and the connection are kept,
    // so the next evaluation does not read the table again.
    for (THardwareList* l : {&m_cpus, &m_monitores, &m_mouses, &m_notebooks, &m_tablets, &m_modems, &m_teclados,
                             &m_smartphones, &m_roteadores})
        l->Clear();
    m_conjuntos.Clear();
    m_itens->Clear();
}
