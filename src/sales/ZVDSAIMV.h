#pragma once
// TdmSaidasMovimentacao: the data of the outgoing movement list (TfrmSaidasMovimentacao), one
// instance made at start-up (dmSaidasMovimentacao). QryVendas holds one row per item of every
// sale of a period (optionally of one branch and one fiscal printer) with its note's data,
// FLGCAN 'T' for a cancelled item; rows ordered by date, branch, ECF, note and item. Every
// value reaches the server bound.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

struct TFiltroSaidas {
    QString filial;  // blank: every branch
    QString ecf;     // blank: every printer
    QDate inicio, fim;
};

class TdmSaidasMovimentacao : public QObject {
    Q_OBJECT
public:
    explicit TdmSaidasMovimentacao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmSaidasMovimentacao() override;

    TZQuery* QryVendas;
    // The statement of the list, without its values, as AbreVendas sends it.
    static QString TextoPesquisa(const TFiltroSaidas& f);
    // QryVendas rebuilt for the filter and opened; every field read-only but FLGCAN and the
    // four values formatted.
    void AbreVendas(const TFiltroSaidas& f);

private:
    TZConnection* m_conexao;
};

extern TdmSaidasMovimentacao* dmSaidasMovimentacao;
TdmSaidasMovimentacao* CriaDmSaidasMovimentacao();
