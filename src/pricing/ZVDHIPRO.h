#pragma once
// TDmhispro: the data of the product history window (TFrmhispro) and the product look-up by
// grade reference that the pricing windows share. Created once at start-up (global Dmhispro);
// its queries take the program's live connection when they open, so it may be built before
// the login.
//   Produto        the product view TV_IPR of one grade reference (:REFPRO), with PRODUTOR and
//                  MARCA. Other windows close it, set REFPRO, open it and read FILMAT, CODMAT,
//                  CODCOR, CODTAM, DESMAT, ESPMAT, ITEDIV, ITESUB.
//   Venda          the item's sale price per price table, active tables first (TABATV 'A'/'D').
//   Compras        purchases and inbound sale documents of the item in :DATINI..:DATFIM, newest first.
//   Concor         competitors' prices with their percentage differences.
//   TLPre          the change log of the item's price rows in the period, newest first.
//   TLProTLGra     the change log of the grade item and of its product in the period, with the
//                  session that made each change.
//   Filiais        every branch of TD_FIL; qr_Estoques every stock kind of TD_MUL.
//   qrDin_Saldo, qrDin_CusMed, qrDin_Grafico, qrDin_Giro  statements built by the window.
// Every query takes the grade item's key as FILMAT, CODMAT (text) and CODCOR, CODTAM (integers);
// see AbreChave.
#include <QDateTime>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

class TDmhispro : public QObject {
    Q_OBJECT
public:
    explicit TDmhispro(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmhispro() override;

    // The connection given at construction, else the program's live one.
    TZConnection* Conexao() const;

    TZQuery* Produto;
    TZQuery* Venda;
    TZQuery* Compras;
    TZQuery* Concor;
    TZQuery* TLPre;
    TZQuery* TLProTLGra;
    TZQuery* Filiais;
    TZQuery* qr_Estoques;
    TZQuery* qrDin_Saldo;
    TZQuery* qrDin_CusMed;
    TZQuery* qrDin_Grafico;
    TZQuery* qrDin_Giro;

    // Closes Produto and opens it on the trimmed reference; true when a row came back.
    bool AbreProduto(const QString& refpro);

    // The item's key as read from Produto.
    struct TChave {
        QString filmat, codmat;
        int codcor = 0, codtam = 0;
    };
    TChave ChaveProduto() const;

    // Close the query, set the key's four parameters (and the period when given), open it.
    void AbreChave(TZQuery* q, const TChave& chave);
    void AbreChavePeriodo(TZQuery* q, const TChave& chave, const QDateTime& inicio, const QDateTime& fim);
    void AbreAlteracoesCadastrais(const TChave& chave, const QDateTime& inicio, const QDateTime& fim);

    // Recalculates the item's average cost in every branch, active or not, in one transaction
    // (rolled back and rethrown on any failure).
    void RecalculaCustoMedioProduto(const TChave& chave);

private:
    TZConnection* m_conexao;
};

extern TDmhispro* Dmhispro;
TDmhispro* CriaDmhispro();
