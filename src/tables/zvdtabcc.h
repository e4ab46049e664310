#pragma once
// TdmTabDesDccc: the data of the current-account payment discounts (TfrmTabDesDccc).
//
//     TipoCC     the current-account types (TD_CCC) by description
//     DinGridCC  the discount steps (ZV_DESXDCCC) of one type, by days; cached, Salva keyed by
//                the old CODFIL, CODCCC and PGTATE; the type is a parameter of the search
#include <QObject>
#include <QVariant>

class TZELVARUpdateSQL;
class TZQuery;

class TdmTabDesDccc : public QObject {
    Q_OBJECT
public:
    explicit TdmTabDesDccc(QObject* owner = nullptr);
    ~TdmTabDesDccc() override;

    TZQuery *TipoCC, *DinGridCC;
    TZELVARUpdateSQL* Salva;

    void AbreTipos();
    // The steps of the type, opened (the type bound as a parameter).
    void PesquisaDescontos(const QVariant& tipo);
    // The pending steps written in one transaction, then the list closed; on failure the
    // transaction is rolled back and the error raised (the list stays as it was).
    void GravaDescontos();
    void FechaLista();
};

extern TdmTabDesDccc* dmTabDesDccc;
TdmTabDesDccc* CriaDmTabDesDccc();
