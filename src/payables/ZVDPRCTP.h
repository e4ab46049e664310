#pragma once
// TdmProgramacao: the data of "Programação de Pagamentos" (TfrmProgramacao). Created once
// at start-up (global dmProgramacao, CriaDmProgramacao()); its datasets take the session's
// connection only when they open.
//
//   qrDin_Contas  the installments found: open ('A') and programmed ('1') rows of
//                 purchases not in state 'D', with the working values (VLRPGT, DATPGT,
//                 DATPRX) and their undo copies (COPY*). Cached; OK writes every row.
//   Parceiro      the supplier's name of the filter panel.
//
// The field rules run on the current row through the Altera* methods (the window calls
// them when a cell changes); TotalCorrigido and TotalPago are the footers. OK (Grava)
// stamps the user by the row's situation, checks the four rules of every row and writes
// them all in one transaction. A row is written only while it is still in the situation
// it was read in: an installment another user paid, reopened or cancelled meanwhile makes
// the whole save fail and roll back, so nothing is paid twice.
//
// TdmAutorizacao (ZVDAUCTP.h) is this module with the authorised situation and the
// authorising user.
#include "ZVUBasePagar.h"
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmProgramacao : public QObject {
    Q_OBJECT
public:
    explicit TdmProgramacao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmProgramacao() override;

    TZQuery* qrDin_Contas;
    TZQuery* Parceiro;
    TZELVARUpdateSQL* UpdateContas;

    // The logged-in user (the window copies the session's; tests set their own).
    QString FilialUsuario, CodigoUsuario;

    Currency TotalCorrigido, TotalPago;
    // VLRPGT and VLRCOR of the current row when its cell was entered.
    Currency VlrPgtEntrada, VlrCorEntrada;

    bool Autorizacao() const { return m_autorizacao; }
    bool AbreParceiro(const QString& filcli, const QString& codcli);

    // Checks, asks "Pesquisa pedido" when the partner is not filtered, builds and opens the
    // result and initialises the rows. The rows found; -1 when a check or the question
    // stopped it (the message was shown). An empty result shows "Nenhuma conta satisfaz a
    // condição" and closes it.
    int Pesquisa(const TCriteriosParcelas& c);
    // Builds and opens the result without checks or messages (the window asks them); the
    // rows found, 0 with the result closed.
    int Abre(const TCriteriosParcelas& c);
    void InicializaLinhas();
    // Drops the cached work and closes the result.
    void FechaPesquisa();
    bool AlteracoesPendentes() const;

    // Entering a row or cell: keeps its VLRPGT and VLRCOR for the totals.
    void EntraCelula();
    // The field rules on the current row.
    void AlteraSituacao(const QString& flgest);
    // False when refused (the box goes back); DATPRX filled or emptied otherwise.
    bool AlteraParcial(bool parcial);
    void AlteraDataPagamento(const QDateTime& data);
    void AlteraValorPago(Currency valor);
    void AlteraSaldo(Currency valor);
    void AlteraProximoVencimento(const QDateTime& data);
    void AlteraDocumento(const QString& texto);
    // "Desfazer": the row as read.
    void Desfaz();
    // PARCIAL of the rows that are not open, without the field rules.
    void MarcaTodos();
    void DesmarcaTodos();
    // "&Aplicar": every row takes the situation; an empty code warns "Escolha pelo menos uma
    // situação!" and changes nothing (false).
    bool AplicaSituacao(const QString& codigo);

    // VLRPGT, VLRDIF, PARCIAL and DATPRX may be typed on the current row (it is not open).
    bool ValoresEditaveis() const;
    // The corrected value of the current row at its reference date (CalcPag).
    Currency CalculaValorCorrigido();

    // OK. False when refused ("É preciso fazer uma pesquisa primeiro!" or the "Aviso!" list
    // of failed checks: nothing written, the edits stay). A database failure rolls back,
    // drops the work, closes the result and is raised again. True: written and closed.
    bool Grava();

protected:
    TdmProgramacao(QObject* owner, TZConnection* conexao, bool autorizacao);

private:
    void Cria();
    void AtualizaDiferenca();
    void MoveTotalCorrigido(Currency novo);
    QString CarimbaLinhas(const QDateTime& agora);
    TZConnection* m_conexao;
    bool m_autorizacao;
    bool m_aplicando = false;
};

extern TdmProgramacao* dmProgramacao;
TdmProgramacao* CriaDmProgramacao();
