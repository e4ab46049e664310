#pragma once
// TdmSugVen: the data of "Sugerir ao Vender" (window TfrmSugVen), the general cross-sell
// rules of the chain: rows of ZV_CXG bound to no product (FILMAT, CODMAT empty), each naming
// the grade item to suggest (FILCXG, CODCXG, CORCXG, TAMCXG) and the products whose sale
// triggers it (department, classes 1 to 4, producer FILMAR + CODMAR with TIPMAR "M").
// Created once at start-up (global dmSugVen, reached through CriaDmSugVen()); every query
// runs on the session's connection, taken when it opens.
//
//   SugVen  the rules whose suggested item is in TV_IPR, by the item's name, with the item's
//           NOMPRO, DESMAT, ESPMAT, ITEDIV, ITESUB, REFPRO and the producer's NOMCLI. Cached
//           updates through UpdateSugVen (update and delete by the key CODFIL + SEQUEN;
//           insert of CODFIL and the rule's columns, the database giving SEQUEN). A new row
//           gets the session's branch.
//   BuscaRef  one grade item of TV_IPR;  Marca  a producer's NOMCLI in TV_MAR.
//
// Values typed by the user reach every statement as bound parameters.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSize;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// ------------------------------------------------------------------ rules

// What one rule names, as OK checks it.
struct TRegraSugestaoVenda {
    QVariant codcxg;                // the item to suggest
    QVariant depart;
    QVariant classes[4];
    QVariant filmar, codmar;        // the producer, complete only with both
};
// Empty when the rule may be saved; otherwise the message OK shows (title "Erro"): "Selecione a
// referência" without the item, "Selecione uma Classe ou Produtor" without a department, a
// class or a complete producer.
QString VerificaRegraSugestaoVenda(const TRegraSugestaoVenda& regra);

// The control grid of the rules: the truncated quotient of the panel's height by 210 rows and
// of its width by 470 columns, each at least 1 (width() columns, height() rows).
QSize DimensaoGradeSugestoes(int altura, int largura);

class TdmSugVen : public QObject {
    Q_OBJECT
public:
    explicit TdmSugVen(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmSugVen() override;
    TZConnection* Conexao() const;

    TZQuery* SugVen;
    TZELVARUpdateSQL* UpdateSugVen;
    TZQuery* BuscaRef;
    TZQuery* Marca;

    // (Re)opens SugVen: every unsaved change is dropped.
    void AbreRegras();
    // The captions of the four class lists: ZV_CFG's CLASS1..CLASS4, "Classe 1".."Classe 4"
    // when the configuration leaves them empty.
    QStringList LegendasClasses();
    // The rule gets the grade item to suggest (posted), then the item's description,
    // ESPMAT, division, subdivision and reference from TV_IPR (posted again).
    void DefineItemSugerido(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // The rule gets the producer (TIPMAR "M") and its name from TV_MAR, and is posted.
    void DefineProdutor(const QString& filmar, const QString& codmar);
    // The rule names no producer: branch, code, type and name cleared, and it is posted.
    void RemoveProdutor();
    // The rule, as OK checks it.
    TRegraSugestaoVenda RegraAtual();
    // The cached inserts, updates and deletes written in one transaction (its own unless the
    // connection is in one). On failure it is rolled back, the changes stay pending and the
    // error reaches the caller (after the dataset's error handler explained it).
    void GravaRegras();
    // "&Sugere": TR_CXG rebuilt from TV_CXG (GeraTabelaSugestoesVenda); the pairs written.
    int GeraTabelaSugestoes();

private:
    TZConnection* m_conexao;
};

extern TdmSugVen* dmSugVen;
TdmSugVen* CriaDmSugVen();
