#pragma once
// Rules of the product's tax pages that need neither a window nor a database: the titles
// of the reduction-rule list, which state-tax columns copy across rows, the service
// percentage of the special regime, the NCM and service codes as typed, the CEST list
// filter, and what a supplier-tax row takes from a state-tax row.
//
//     TitulosReducao("J", true)       -> {"Pessoa Jurídica", "Pessoa Física", "Aplica Pessoa Física"}
//     LegendaReplicarEstadual("MVA~Interno (*)", false) -> "Replicar 'MVA Interno (*)' para todos"
//     CodigoServicoDoTexto("1401 - Lubrificação")        -> "1401"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The three column titles of the reduction-rule list (ICMSRE, REDCON, DESCRICAO) for a
// FLGRED: those set when the row changes (`naLinha`) or when FLGRED itself is changed;
// empty for a value without titles (the titles then stay as they are).
QStringList TitulosReducao(const QString& flgred, bool naLinha);

// The state-tax columns whose value "Replicar" copies to the other rows.
bool ColunaReplicavelEstadual(const QString& campo);
// "Replicar '<title, "~" as blanks>' para todos" / "... para marcados".
QString LegendaReplicarEstadual(const QString& tituloColuna, bool marcados);

// PERSRV as left: empty is 0; outside 0 to 100 it becomes 0 and `fora` is set.
double PercentualServico(const QVariant& valor, bool& fora);

// A typed NCM has the length of an NCM (8) or of a chapter (2), blanks aside.
bool TamanhoNCMValido(const QString& ncm);
// A CEST row serves an NCM when its NCM is '*' or a prefix of the product's NCM.
bool CestServeNCM(const QString& ncmDoCest, const QString& ncmProduto);

// The service code of the service combo's text ("code - description"): the first four
// characters when the sixth is "-", the first three when the fifth is; an empty text
// clears it (empty string); otherwise nothing changes (no value).
std::optional<QString> CodigoServicoDoTexto(const QString& texto);

// A state-tax row as a supplier-tax row receives it.
struct TCopiaEstadualFornecedor {
    QVariant icmtip, flgsub, flgredIcmPSt, pericmIntOrig, pericmIntDest, redicm, permva;
};
// SUBTRI, CALSUB, REDICM, the rate of RESICM (ICM_RESICM), ICMSRE of the reduction rule
// and MVAVEN of a state row: ICMTIP = SUBTRI, FLGSUB 'T' only for a retaining row ('R'),
// FLGRED_ICM_P_ST = REDICM, both internal ICMS rates = the rate, REDICM = ICMSRE,
// PERMVA = MVAVEN.
TCopiaEstadualFornecedor CopiaEstadualFornecedor(const QVariant& subtri, const QVariant& calsub, const QVariant& redicm,
                                                 const QVariant& aliquota, const QVariant& icmsre, const QVariant& mvaven);

// A percentage kept as text in a reference table ("18%", "4,5") as a number; null when it
// holds no number.
QVariant PercentualDeTexto(const QVariant& texto);

// The messages of the pages.
extern const QString MensagemExclusaoEstadual;
extern const QString MensagemRetemSubstituto;
extern const QString MensagemPercentualServico;
extern const QString MensagemTipoNaoReplicavel;
extern const QString MensagemCodigoInvalido;
extern const QString MensagemCodigoDesativado;
extern const QString MensagemSemModeloNCM;
extern const QString PerguntaCarregaModeloNCM;
extern const QString MensagemProdutorNaoInformado;
extern const QString MensagemErroImpostos;
