#pragma once
// TdmConciliacao: the data of "Conciliação e Manutenção da Situação de Documentos"
// (TfrmConciliacao). Created once at start-up (global dmConciliacao,
// CriaDmConciliacao()); its datasets take the session's connection only when they open.
//
//   qrDin_Dop  the documents found (VIRTUAL the mark; FLGFLX of the current situation;
//              ESTADO "Ativo"/"Cancelado" as read). Cached; OK writes STDDOP, FLGEST, DOMDOP,
//              DATPGT and NUMDOC of the marked rows whose payment date lies inside the
//              branch's financial window; the others are skipped with one warning.
//   qrConta    the active situations of the current row's kind.
//   qrNumerarias  numerary accounts (TIPCTA 'N', in use O/B/P), titled by COD_TITCTA.
//   qrGerencias   managerial accounts (TIPCTA 'G'); opened with the window, used by nothing.
//   qrSituacao    every situation with its kind, described "kind (situation)" and marked
//                 " - (Desativado)" when inactive.
//   qrVariaveis   one row with VALOR, the value filter.
//
// Every typed value reaches the statement as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TFiltroConciliacao {
    bool conta = false;
    QString filCta, seqCta, tipCta;
    bool datasPgt = false, datasCompra = false, datasVenc = false;
    QDate pgtDe, pgtAte, compraDe, compraAte, vencDe, vencAte;
    bool filialDoc = false;
    QString codfil;
    bool numero = false;
    QString numdoc;
    bool valor = false;
    Currency vlrdoc;
    bool nota = false;
    QString serie, subSerie, filialNota, numNota;
    bool fornecedor = false;
    QString filFor, codFor;
    bool situacao = false;
    QString stddop; // code of the chosen situation; empty: none chosen
    int ordem = 0;  // 0 "Documento ", 1 "Data x Documento"
};

// The search's refusals in order; empty when it may run.
QString ValidaPesquisaConciliacao(const TFiltroConciliacao& f);

// Which cells of a row may be edited: unmarked rows none; marked rows the situation, the
// payment date while the situation is open (FLGFLX 'A'), the number of a change cheque whose
// situation is not cancelling.
bool CelulaEditavelConciliacao(const QString& campo, bool marcado, const QString& flgflx, const QString& chetro);

class TdmConciliacao : public QObject {
    Q_OBJECT
public:
    explicit TdmConciliacao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmConciliacao() override;

    TZQuery* qrDin_Dop;
    TZQuery* qrConta;
    TZQuery* qrNumerarias;
    TZQuery* qrGerencias;
    TZQuery* qrSituacao;
    TZQuery* qrVariaveis;
    TZELVARUpdateSQL* updDop;

    // Opens the accounts, situations and value datasets (the window's show).
    void AbreAuxiliares();
    // Closes every dataset (the window's close).
    void FechaTudo();
    // The supplier's name; empty when there is none with that key.
    QString NomeFornecedor(const QString& filial, const QString& codigo);
    // The current row receives `valor` in `campo` (DESSTD: the situation of that description,
    // through MudaSituacao) on every row, or only the marked ones, that may take it: DESSTD rows
    // of the current row's kind description and state, DATPGT rows whose situation is open.
    // The number of rows changed.
    int Replica(const QString& campo, bool soMarcados);

    int Pesquisa(const TFiltroConciliacao& f);
    void AbreSituacoes();
    // Gives the current row the situation `codtab` of its kind. False with the warning text
    // in `aviso` when a cancelled document would move to another cancelling situation.
    bool MudaSituacao(const QString& codtab, QString& aviso);
    // Writes the marked rows inside the financial window of `filial` in one transaction;
    // `aviso` gets one line per row skipped. Raises the database's error after rolling back.
    // `mostraAviso`, when given, shows the collected lines before the commit.
    void Grava(const QString& filial, QString& aviso, const std::function<void(const QString&)>& mostraAviso = {});
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmConciliacao* dmConciliacao;
TdmConciliacao* CriaDmConciliacao();
