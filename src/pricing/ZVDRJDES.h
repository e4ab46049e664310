#pragma once
// TdmReajManualDesc: the data of the manual discount adjustment ("Reajuste Manual de
// Descontos"). Created once at start-up (global dmReajManualDesc); its queries take the
// session's connection when they run.
//
//   Descontos     the discounts typed in the window's grid: ZV_DXG's columns, opened empty
//                 ("WHERE CODFIL IS NULL") and kept in memory with cached updates that are
//                 never applied (UpdateSQLDescontos holds no statement). A row is checked
//                 before it is posted: an empty discount or discount type refuses it with
//                 its message in an error box.
//   qrDim_Deleta  the delete and insert statements of a run.
//   CFG           the four class captions of the configuration and their lengths TAMCL1..4.
//   Marca         the producer's name (TV_MAR) by :FILMAR, :CODMAR.
//
// A run (Programa) replaces, in one transaction, the supplier discounts of the grade items
// the filter selects: the delete statement, then, for each discount of the list in grid
// order, one insert of that discount for every selected item and supplier link. Every typed
// text and code reaches the statements as a bound value (a "%" typed keeps its LIKE meaning);
// each discount row is bound into its own insert, never written into the text.
#include <QObject>
#include <QString>
#include <QVariant>

class TSequence;
class TZELVARUpdateSQL;
class TZQuery;

// The filters of a run as the window holds them.
struct TFiltroReajManualDesc {
    bool porReferencia = false;  // "Código": the reference alone, every supplier of its items
    QString referencia;
    QString filFor, codFor;      // the supplier (supplier mode)
    QString inicia, contem;      // "Nome do Produto:" "Inicia com" / "Contém"
    QString divisao, subdivisao;
    bool produtor = false;       // "Produtor" ticked
    QString filMar, codMar;
    bool departamento = false;   // box ticked and an entry chosen
    qint64 codDepartamento = 0;
    bool classe[4] = {false, false, false, false};
    qint64 codClasse[4] = {0, 0, 0, 0};
};

// The checks of a run before anything is written, in order.
enum class TChecagemDescontos { Ok, SemReferencia, SemFornecedor };
TChecagemDescontos ConfereFiltroDescontos(const TFiltroReajManualDesc& f);
// True when the run would scan many products (supplier mode and a name prefix shorter than
// three characters), which the user confirms first.
bool BuscaDescontosDemorada(const TFiltroReajManualDesc& f);
// The messages that refuse a discount row (each followed by a carriage return); empty when
// the row may be posted.
QString ConfereLinhaDesconto(const QVariant& desconto, const QVariant& tipo);

class TdmReajManualDesc : public QObject {
    Q_OBJECT
public:
    explicit TdmReajManualDesc(QObject* owner = nullptr);
    ~TdmReajManualDesc() override;

    TZQuery* Descontos;
    TZELVARUpdateSQL* UpdateSQLDescontos;
    TZQuery* qrDim_Deleta;
    TZQuery* CFG;
    TZQuery* Marca;

    // Length of class n's caption in the configuration (0: the class is not used) and the
    // caption (a fallback one when it is not configured).
    int TamanhoClasse(int n) const;
    QString NomeClasse(int n) const;
    // The producer's name; empty when none.
    QString NomeProdutor(const QString& filial, const QString& codigo);

    // The discount list emptied (pending rows thrown away) and opened again.
    void AbreDescontos();
    // Whether the list holds a row being typed or rows not thrown away.
    bool TemAlteracoes() const;
    // Numbers every row 1 to n in grid order (the counter restarted at 0), with the branch
    // given, posting each: a row that fails its check stops it (EAbort after the message).
    // The current row is kept.
    void Renumera(TSequence& contador, const QString& filial);
    // The run: deletes the discounts of the selected items and inserts the list, in one
    // transaction (rolled back and rethrown on any failure). True when the list was empty
    // (the run only deleted).
    bool Programa(const TFiltroReajManualDesc& f);

private:
    void MontaExclusao(const TFiltroReajManualDesc& f);
    void MontaInclusao(const TFiltroReajManualDesc& f);
};

extern TdmReajManualDesc* dmReajManualDesc;
TdmReajManualDesc* CriaDmReajManualDesc();
