#pragma once
// The data module of "Exportação Fiscal" (the Sintegra dialog): the active series marked for
// export, the validation view TV_VSI, and the note models of the sales natures (TD_NAT) and
// purchase CFOPs (TD_CFO), whose NATMOD and CFOMOD edits stay cached until a run saves them.
// Created at start-up; the queries take the session's connection when they open.
#include <QDate>
#include <QObject>
#include <QString>

class TZQuery;
class TZELVARUpdateSQL;

class TdmExpFis : public QObject {
    Q_OBJECT
public:
    explicit TdmExpFis(QObject* owner = nullptr);
    ~TdmExpFis() override;

    TZQuery* qrExpFis;
    TZQuery* qrValidacao;
    TZQuery* qr_nat;
    TZQuery* qr_cfop;
    TZELVARUpdateSQL* upd_nat;
    TZELVARUpdateSQL* upd_cfop;
};

extern TdmExpFis* dmExpFis;
TdmExpFis* CriaDmExpFis();

// The filter of the series grid by origin: the terms of the ticked origins joined with " OR ";
// empty (no filter) when all three or none are ticked.
QString FiltroOrigemSeries(bool compras, bool vendas, bool fretes);

// Opens the validation view for the branch, the period and the kinds chosen ('T' always,
// 'C' purchases, 'F' freight, 'V' sales); rows without branch or date count for every run.
// True when it lists problems.
bool AbreValidacao(const QString& filial, const QDate& inicio, const QDate& fim, bool compras, bool fretes, bool vendas);

// Saves the note-model edits of the two CFOP pages in one transaction of the main
// connection (nothing when none is pending); a failure reaches the caller, rolled back.
void GravaModelosCfop();
