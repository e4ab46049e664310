#pragma once
// TdmTblPrc: the data of the price lists register "Listas de Preços" (TfrmTblPrc). Created
// once at start-up ("dmTblPrc"); its datasets have no connection of their own, so they run on
// the session's connection as it is when they open.
//
//   tbpreco            every price list (ZV_TPR) by name, cached; its update object `upd`
//                      writes the register's columns by CODFIL + CODPRE as read
//   tbPlanos           the payment plans (APEPGT, DESPGT, FILPGT, CODPGT and the key FILCODPLA)
//   tbPlanoEscolhido   a one-row table of the window holding the plan its combo shows
//                      (FILCODPLA); choosing a plan copies FILPGT and CODPGT into the list
//   tbCFG              the captions of the three partner categories (CATEG1..CATEG3)
//   qrGerPre           the bulk statement on the list's price rows, built when it runs
//   qr_loop            the scratch query of the checks
//
// The bulk statements bind the list's branch, code and multiplier; each runs in a transaction
// of its own through the scoped guard, and its error reaches the caller after the rollback.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TVirtualTable;
class TZELVARUpdateSQL;
class TZField;
class TZQuery;

// What the OK step checks of a list before reading the database.
struct TListaPrecosDigitada {
    QString nome;
    bool temFinalidade = false;
    QString multiplicador;  // as the field shows it
    bool temInicio = false, temFim = false;
    QDate inicio, fim;
    bool porEstado = false, temEstado = false;
    bool porFilial = false, temFilial = false;
};

// The messages of the failed checks, each preceded by LF CR; empty when all passed. The date
// order is checked only when nothing else failed before it.
QString MensagensListaPrecos(const TListaPrecosDigitada& l);
// The key of a list's categories and destination branch: CATEG1, CATEG2, CATEG3 and FILDES
// joined, each "#" when null (categories as whole numbers).
QString ChaveCategoriasListaPrecos(const QVariant& categ1, const QVariant& categ2, const QVariant& categ3,
                                   const QVariant& fildes);

// The bulk operations the OK step may run after saving.
enum class TGeracaoPrecos { Nenhuma = -1, Zerados = 0, PelaTabelaPadrao = 1 };
enum class TOperacaoMultiplicador { Nenhuma = -1, Todos = 0, SemMultiplicador = 1, Apaga = 2 };

class TdmTblPrc : public QObject {
    Q_OBJECT
public:
    explicit TdmTblPrc(QObject* owner = nullptr);
    ~TdmTblPrc() override;

    TZQuery *tbpreco, *tbPlanos, *tbCFG, *qrGerPre, *qr_loop;
    TVirtualTable* tbPlanoEscolhido;
    TZELVARUpdateSQL* upd;

    // Opens the three lists (and the plan holder with its row).
    void AbreTabelas();
    void FechaTabelas();

    // Lists other than the one of code `codigo` (branch followed by the number; a new list
    // passes its branch only) whose categories-and-branch key is `chave`.
    int ListasMesmasCategorias(const QString& chave, const QString& codigo);
    // True when some list already holds the business unit.
    bool UnidadeNegocioUsada(qint64 unidade);

    // Gives every grade item without a price row in the list one: price 0, or the base price
    // (the configured wholesale table for a wholesale list, else the retail prices TV_VAR)
    // times the multiplier. Returns the rows inserted.
    int AssociaProdutos(TGeracaoPrecos opcao, const QString& filial, qint64 codigo, int finalidade,
                        const QVariant& multiplicador);
    // Sets (or clears) the multiplier of the list's price rows. Returns the rows changed.
    int AplicaMultiplicador(TOperacaoMultiplicador opcao, const QString& filial, qint64 codigo,
                            const QVariant& multiplicador);
    // The statements as built (for logs and tests).
    static QString TextoAssociacao(TGeracaoPrecos opcao, int finalidade);
    static QString TextoMultiplicador(TOperacaoMultiplicador opcao);
};

extern TdmTblPrc* dmTblPrc;
TdmTblPrc* CriaDmTblPrc();
