#pragma once
// The rules of the bulk product maintenance's save and replicate, as plain functions over
// values: the checks a row of each result set must pass before anything is written, the
// supplier-tax gaps listed together, the kinds of value a column's replicate copies, the
// captions of the replicate menu and the replacement-cost adjustment. The window
// (ZVFMANPROGrava.cpp, ZVFMANPROReplica.cpp) walks the sets and reads each row through a
// TLeCampoManPro; nothing here touches a dataset or the database.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A row as the checks read it: the value of one of its fields by name (null when absent).
using TLeCampoManPro = std::function<QVariant(const char* campo)>;

// What stopped the save at a row: the message, its box (1 warning, 2 information) and the
// field the user is led to. Without a field the message is shown with no tab switch and no
// focus. An empty message: the row passed.
struct TFalhaGravaManPro {
    QString mensagem;
    int tipo = 1;
    QString campo;
    bool Falhou() const { return !mensagem.isEmpty(); }
};

// A grade row (ZV_GRA): warranty, sale and purchase units, conversion, bonus, tolerances,
// indicator's commission and instalments, in that order: the two halves below, one after the
// other. Between them the caller corrects a null USABON (it becomes 'F').
TFalhaGravaManPro ChecaGradeManPro(const TLeCampoManPro& linha);
// Warranty, sale and purchase units, conversion.
TFalhaGravaManPro ChecaUnidadesGradeManPro(const TLeCampoManPro& linha);
// Bonus, tolerances, indicator's commission and instalments.
TFalhaGravaManPro ChecaBonusGradeManPro(const TLeCampoManPro& linha);
// A balance row (ZV_SAL): opening average-cost values of sub-stock 0 need their reason.
TFalhaGravaManPro ChecaSaldoManPro(const TLeCampoManPro& linha);
// A product row (ZV_PRO), in two parts with the cleaning of its descriptions between them
// (SemBarrasManPro, SemApostrofosManPro): first the service description and the online-store
// percentages, then the federal taxes, the commercialisation rule, the budget freight subsidy,
// the image group and the stock control. `descricaoSitIpi` gives the text the IPI situation's
// list shows for a code (the messages name it).
TFalhaGravaManPro ChecaProdutoServicoManPro(const TLeCampoManPro& linha);
TFalhaGravaManPro ChecaProdutoTributosManPro(const TLeCampoManPro& linha,
                                            const std::function<QString(const QString&)>& descricaoSitIpi);
// A state-tax row (ZV_IUF). An empty ICMS rate counts as 0 and an empty sale MVA as not above
// 0: both are refused where they are needed.
TFalhaGravaManPro ChecaImpostoManPro(const TLeCampoManPro& linha);
// The gaps of a supplier-tax row (ZV_IFO), one line each (each begins with CR LF), in the
// order of its columns; empty when none.
QString LacunasImpostoFornecedorManPro(const TLeCampoManPro& linha);

// Descriptions as the save leaves them: every backslash a slash (all four texts), every
// apostrophe a blank (DESMAT, ESPMAT and DESECF only; DESWEB keeps its apostrophes).
QString SemBarrasManPro(const QString& texto);
QString SemApostrofosManPro(const QString& texto);

// What a replicate copies, by the column's value type (a QMetaType id): texts, flags, numbers
// with decimals (every NUMERIC column reaches the window so) and dates or times. Anything else
// ("Este tipo de dado não pode ser replicado.") is not copied.
enum class TTipoReplicaManPro { Texto, Logico, Real, DataHora, Outro };
TTipoReplicaManPro TipoReplicaManPro(int tipo);
extern const char* const kMensagemTipoNaoReplicavel;
// The two captions of the replicate menu for a column title ("~" starts a second title line):
// "Replicar 'T' para todos" and "... para marcados"; the CEST column adds " de mesmo NCM".
QStringList LegendasReplicaManPro(const QString& titulo, bool mesmoNcm);

// The replacement cost changed by a whole percentage: CUSREP x V / 100 + CUSREP.
double CustoReposicaoAjustadoManPro(double custo, int percentual);
