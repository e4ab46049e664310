#pragma once
// TdmMovInven: the data of the inventory movement report (TfrmMovInven).
//   qrItens       the grade items of the report (master): those with a sold, bought or
//                 fiscally sold quantity in TR_MOV of the branch within the period; one
//                 grade item when a product is chosen; the chosen department and classes
//                 narrow it. It carries the heading texts (period, branch, department,
//                 classes and their captions).
//   qrMovimentos  the average-cost ledger of the branch for the period, grouped
//                 (MontaSqlMovimentoCustoMedio), linked to the master by the grade item.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

// What the report is asked for. Empty codes: the box is not ticked.
struct TFiltroMovInven {
    QDate inicio, fim;
    QString filial, textoFilial;
    bool umProduto = false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    QString departamento, textoDepartamento;
    QString classes[4], textosClasses[4], titulosClasses[4];
};

class TdmMovInven : public QObject {
    Q_OBJECT
public:
    explicit TdmMovInven(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmMovInven() override;

    TZQuery *qrItens, *qrMovimentos, *qrProduto;

    // The class captions (ZV_CFG.CLASS1 to CLASS4); an empty one is "nª Classe".
    QStringList TitulosClasses();
    // The grade item of a reference (TV_IPR); false when none.
    bool LocalizaProduto(const QString& referencia);
    // Opens the master list; true when it has rows.
    bool AbreItens(const TFiltroMovInven& f);
    void AbreMovimentos(const TFiltroMovInven& f);
    void Fecha();

private:
    TZConnection* m_conexao;
};
