#pragma once
// The rules of editing in the bulk product maintenance ("Manutenção de Produtos", TfrmManPro)
// that take values and give values: the derived freight, volume and net-price figures, the
// accepted mark-up, which columns turn a cost into a manual one, the warranty unit that
// controls a warranty length, the service code kept from an editor's text, the NCM lengths,
// the "Formar preço?" marks, and the lists of tax columns that an NCM model product locks.
// The window applies them to the row being typed (ZVFMANPROEdicao*.cpp).
#include <QString>
#include <QStringList>
#include <optional>

namespace ManProRegras {

// The freight value of a percentage of the purchase price: PRECOM × PERFRE / 100.
double ValorFrete(double precom, double perfre);
// The percentage of a typed freight value: VLRFRE × 100 / PRECOM; none when the purchase price
// is 0 (no percentage gives that value: the row keeps its percentage).
std::optional<double> PercentualFrete(double vlrfre, double precom);

// The volume of a grade item from its height, width and depth, when all three are above 0:
// LARGUR × PROFUN × ALTURA / 100. (This window divides by 100; the product register works its
// volume out otherwise.) None when any size is 0 or less: the volume stays as it is.
std::optional<double> Volume(double altura, double largura, double profundidade);

// The net simulated price: PRESIM × (1 + DACSIM / 100).
double PrecoLiquido(double presim, double dacsim);
// The simulated price of a typed net price: PRELIQ / (1 + DACSIM / 100); none when DACSIM is
// -100 (every simulated price nets 0 then: the row keeps its simulated price).
std::optional<double> PrecoSimulado(double preliq, double dacsim);

// A mark-up is accepted from 0 % to 99 %.
bool MarkupAceito(double markup);

// The columns whose change makes the cost of a grade row a manual one (its order link goes too).
bool AlteraCustoGrade(const QString& campo);
// The same for a supplier row (the freight ICMS and the simulated prices count there).
bool AlteraCustoFornecedor(const QString& campo);

// A warranty unit ('1' days, '2' months, '3' years) controls the warranty length; '0' and
// none do not.
bool GarantiaControlada(const QString& tipval);

// The service code that an editor showing "code - description" holds: the first four
// characters when the sixth is '-', then the first three when the fifth is '-'.
QString CodigoServico(const QString& texto);

// An NCM may be typed with 8 digits (an item) or 2 (a chapter), blanks around not counted.
bool TamanhoNcmAceito(const QString& ncm);

// The IPI exception code without the keys its editor ignores (',', '-', '+').
QString SemTeclasIgnoradasExcecaoIpi(const QString& texto);

// The "Formar preço?" (and "Replicar") marks: the new value of a mark under a command, or an
// empty text when the command leaves it. Marking turns 'F' into 'T', unmarking 'T' into 'F',
// inverting 'T' into 'F' and anything else into 'T'.
enum class TComandoMarcaManPro { Marca, Desmarca, Inverte };
QString NovaMarca(const QString& atual, TComandoMarcaManPro comando);

// The most characters the MP do Bem note of a product (OBSMPB) holds.
constexpr int kTamanhoObservacaoMPBem = 254;

// The tax columns of a product row that are locked for the model product of an NCM (22).
const QStringList& ColunasImpostoProduto();
// The tax columns of a state-tax row (26); REDINT apart.
const QStringList& ColunasImpostoEstadual();
// The columns of a supplier-tax row (11).
const QStringList& ColunasImpostoFornecedor();

// The interstate reduction of a state may be changed for an ordinary product, and only where
// the chain has no branch.
bool ReducaoInterestadualEditavel(const QString& estado, const QStringList& estadosFiliais, bool produtoModelo);

} // namespace ManProRegras
