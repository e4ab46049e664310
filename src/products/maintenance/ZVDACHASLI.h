#pragma once
// TdmAchaSli: the data of the gift-list suggestion search (TfrmAchaSli, ZVFACHASLI.h).
// Created once at start-up (global dmAchaSli, reached through CriaDmAchaSli()); the queries
// run on the session's connection, taken when they open.
//
//   qr_BusSgLis  the lists found (CODFIL, SEQUEN, DATINC, ATU_EM, DESLPR, SIGNAT), one row per
//                list however many of its items match; inactive lists too. Its text is built
//                for each search (MontaSqlSugestoesLista) and for the direct look-up.
//   qr_BusItem   the items of one list (CODFIL, SEQUEN) with the grade item's REFPRO, NOMPRO
//                as DESMAT, ESPMAT, ITEDIV, ITESUB, NOMDIV, NOMSUB, in item order.
//
// Every typed text reaches the statements as a bound parameter; "%" in a "Contém" or "Inicia
// com" text keeps its LIKE meaning.
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of the search as the dialog's controls hold them.
struct TFiltroSugestaoLista {
    QString numero;                           // "Nº da Lista"
    bool filial = false;                      // the branch box ticked ...
    QString codigoFilial;                     // ... and the branch chosen
    QString descricaoInicia, descricaoContem;
    QString produtoInicia, produtoContem;     // the product's name (DESMAT)
    QString referencia;                       // "Referência Basica" (REFPRO)
    QString especificacaoInicia, especificacaoContem;
    QString divisao, subdivisao;
};
// True when at least one condition takes part: the branch when ticked with a branch chosen,
// any other filter whose text is not blank.
bool FiltroSugestaoListaPreenchido(const TFiltroSugestaoLista& f);
// The search's statement, each condition that takes part in the order: description starts,
// description contains, number (right-aligned with blanks to 10), branch, reference, product
// name starts / contains, ESPMAT starts / contains, division, subdivision.
void MontaSqlSugestoesLista(TSqlAdd& sql, const TFiltroSugestaoLista& f);

class TdmAchaSli : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaSli(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaSli() override;

    TZQuery* qr_BusSgLis;
    TZQuery* qr_BusItem;

    // The direct look-up: the list of that branch (trimmed) and number (as given) exists.
    bool ExisteLista(const QString& filial, const QString& numero);
    void MontaPesquisa(const TFiltroSugestaoLista& f);
    void AbreItens(const QString& filial, const QString& numero);
    void Fecha();
};

extern TdmAchaSli* dmAchaSli;
TdmAchaSli* CriaDmAchaSli();
