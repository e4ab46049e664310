#pragma once
// TdmContasAEstornar: the data of the window "Estorno de Contas" (TfrmContasAEstornar).
// Created once at start-up (global dmContasAEstornar, reached through CriaDmContasAEstornar());
// a window given no module uses that one. Datasets run on the session's central connection.
//
//   DimContas  the received instalments found by the search (MontaSqlEstorno), cached
//              updates; the mark VIRTUAL ('T'/'F') is an in-memory field. Nothing of it is
//              ever written: the reversal is the work of the database routines.
//   Parceiro   the partner's name (NOMCLI) by FILCLI and CODCLI.
//
// The checks of a reversal are a plain function (VerificaEstorno) over the marked rows.
// Every value typed by the user reaches the search statement as a bound parameter.
#include "ZVUCurrency.h"
#include "ZVURastreio.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TZConnection;
class TZQuery;

struct TCriteriosEstorno {
    bool parceiro = false;     // "Código" of the partner group checked
    QString filPar, codPar;    // partner branch and code (code 6 wide)
    QString codfil;            // "Filial" of the document
    QString codser;            // "Série"
    QString numecf;            // "ECF" as shown
    QString numnot;            // "Número" (right-aligned to 6 here)
    QString numpar;            // "Parcela" as shown (right-aligned to 2 by the window)
    bool portador = false;     // "Portador" checked
    QString codPortador;       // TD_COB.CODTAB chosen
    QStringList condicoesData; // TzvFiltroData::MontaCondicoes
    int ordenacao = 0;         // 0 Data x Documento, 1 Nome Fantasia x Docto., 2 Razão Social x Docto., 3 Documento
};

QStringList ItensOrdenacaoEstorno();
// Partner unchecked and every document field blank.
bool PesquisaEstornoDemorada(const TCriteriosEstorno& c);
// The search statement; `parametros` receives the typed values by name.
QStringList MontaSqlEstorno(const TCriteriosEstorno& c, QVariantMap& parametros);

// A marked row as the reversal checks read it.
struct TLinhaEstorno {
    QString CODFIL, SEQUEN, NUMPAR, SUBPAR, NUMNOT, DOCUME, CAIXA_, TIT_FLGEST, PAGO_PELO_BANCO;
    QDateTime DATHOR, PAGAME;
};

// The neighbours the checks ask, set by the window (tests set their own).
struct TVerificacoesEstorno {
    std::function<bool(const QDateTime&)> dataFilial;   // VerificaDataFilial(current branch, ...)
    std::function<bool(const QDateTime&)> dataUsuario;  // VerificaDataUsuario(user, ...)
    std::function<bool(const QString&)> confirmaTitulos; // the Yes/No question, with its text
    std::function<bool()> contaDiferenca;                // VerificaContaDiferenca (warns itself)
};

struct TResultadoEstorno {
    bool aceito = false;
    QString mensagem; // the refusal to show (empty: none, or the neighbour warned)
    int tipo = 1;     // its kind for MostraMensagem
    int linha = -1;   // the marked row (index into the list) the refusal is about
    QList<TNota> notas;
};

// The checks of a reversal in their order over the marked rows (in result order), at the
// server time `agora`.
TResultadoEstorno VerificaEstorno(const QVector<TLinhaEstorno>& marcadas, const QDateTime& agora,
                                  const TVerificacoesEstorno& v);

class TdmContasAEstornar : public QObject {
    Q_OBJECT
public:
    explicit TdmContasAEstornar(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmContasAEstornar() override;
    TZConnection* Conexao() const;

    TZQuery* DimContas;
    TZQuery* Parceiro;

    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Closes, builds and opens the result; with no row it is closed again. The row count.
    int Pesquisa(const TCriteriosEstorno& c);
    void FechaPesquisa();
    bool LinhaMarcada() const;
    Currency SomaMarcadas(const QString& campo) const;
    // The marked rows in result order, with their row numbers (0-based) in `linhas`.
    QVector<TLinhaEstorno> LinhasMarcadas(QVector<int>* linhas = nullptr) const;

private:
    TZConnection* m_conexao;
};

extern TdmContasAEstornar* dmContasAEstornar;
TdmContasAEstornar* CriaDmContasAEstornar();
