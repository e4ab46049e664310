#pragma once
// TdmDataPromessa: the data of "Data Promessa" (TFrmDatPro), the day a customer promised to pay
// one sales instalment. The promise lives on the customer's open collection calls (ZV_SUP,
// PERFIL 'C', SITUAC 'A' or 'N'), each linked to the instalments it chases through ZV_COB.
// Created at start-up and kept for the process; takes its connection when a query opens.
//
//   qrDocumento  the open, unpaid instalments of one sale (:PCODFIL, :PSEQUEN)
//
// GravaPromessa records one promise in one transaction: the instalment already under an open
// call moves the date of every open collection call of the customer; open calls without it
// give the date to the latest call (the highest CODFIL||SEQUEN) and link the instalment to that
// same call; no open call opens a new one and links the instalment to it.
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

// One instalment as the window shows it and the writes use it.
struct TParcelaPromessa {
    QString codfil, sequen, numpar, subpar; // key (NUMPAR, SUBPAR: their first two characters)
    QString identificacao;                  // CODSER "/" NUMECF "-" NUMNOT, each trimmed
    QDateTime datven;                       // due date
    QString filcli, codcli;                 // the customer
};

// What a recording ended in; a database error is thrown (after the rollback).
enum class TResultadoPromessa { Gravada, DataInvalida, ParcelaPaga };
// Which of the three writes a recording made.
enum class TCasoPromessa { Nenhum, ChamadoVinculado, UltimoChamado, NovoChamado };

// An empty (null) date or one before today is refused.
bool DataPromessaValida(const QDate& data, const QDate& hoje);
// "series/ECF-number", each part trimmed.
QString IdentificacaoDocumento(const QString& codser, const QString& numecf, const QString& numnot);
// The first two characters of an instalment number, trimmed ("NUMPAR/SUBPAR" on screen).
QString TextoParcela(const QString& numpar, const QString& subpar);

class TdmDataPromessa : public QObject {
    Q_OBJECT
public:
    explicit TdmDataPromessa(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmDataPromessa() override;

    TZQuery* qrDocumento;

    TZConnection* Conexao() const;
    // Opens qrDocumento for the sale and moves to the instalment; false when it is not among
    // the open ones (the key and the sale's identification and customer are still filled).
    bool AbreDocumento(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar,
                       TParcelaPromessa& parcela);
    // Records the promise; filial is the branch registering it (FilialAtual).
    TResultadoPromessa GravaPromessa(const TParcelaPromessa& parcela, const QDate& data, const QDate& hoje,
                                     const QString& filial);
    TCasoPromessa UltimoCaso() const { return m_caso; }
    void FechaTudo();

    // The three writes.
    void AlteraTodosChamados(const TParcelaPromessa& p, const QDate& data);
    void InserirChamado(const TParcelaPromessa& p, const QDate& data, const QString& filial);
    void Inserircobranca(const TParcelaPromessa& p, const QString& filial);

private:
    bool ParcelaPaga(const TParcelaPromessa& p, bool& vinculada);
    QString UltimoChamadoAberto(const TParcelaPromessa& p);
    void AlteraChamado(const QString& codfil, const QString& sequen, const QDate& data);
    void LeIdentificacao(const QString& codfil, const QString& sequen, TParcelaPromessa& p);
    TZConnection* m_conexao = nullptr;
    TCasoPromessa m_caso = TCasoPromessa::Nenhum;
};

extern TdmDataPromessa* dmDataPromessa;
TdmDataPromessa* CriaDmDataPromessa();
