#pragma once
// TdmAntecipacoes: the data of "Antecipações" (TfrmAntecipacoes, ZVFANTPAG.h). Created once at
// start-up (global dmAntecipacoes); every dataset takes the session's connection when it opens.
//
//   qrParceiro  NOMCLI, ULTNOM and SIGNAT (negative: deactivated) of a partner (TV_PAR)
//   qrCCC       opens empty; the advance is inserted through upCCC with every value bound and
//               the entry's SEQUEN given by the database
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TAntecipacao {
    QString filcli, codcli;  // the partner (code blank-padded to six)
    QString tipccc;          // TD_CCC code
    QString portador;        // TD_COB code
    QString valorTexto;      // as typed
    QString observacao;
};

// The checks, each message followed by a line break, in the window's order; empty when they pass.
QString ValidaDadosAntecipacao(const TAntecipacao& a);

class TdmAntecipacoes : public QObject {
    Q_OBJECT
public:
    explicit TdmAntecipacoes(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAntecipacoes() override;
    TZConnection* Conexao() const;

    TZQuery* qrParceiro;
    TZQuery* qrCCC;
    TZELVARUpdateSQL* upCCC;

    // False when the partner does not exist.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    void FechaParceiro();
    // True when the partner's SIGNAT is negative (qrParceiro open on it).
    bool ParceiroDesativado() const;
    // Inserts the entry in one transaction of its own (a caller's transaction is left to its
    // owner); errors reach the caller with nothing written.
    void Grava(const TAntecipacao& a);
    void FechaTudo();

private:
    TZConnection* m_conexao;
};

extern TdmAntecipacoes* dmAntecipacoes;
TdmAntecipacoes* CriaDmAntecipacoes();
