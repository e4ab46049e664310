#pragma once
// TdmFrete: the data of the freight register (TfrmFrete, ZVFCDFRE.h).
//
// A freight bill is a row of ZV_COM with TIPPAR 'T', read through TV_CMP; the purchases it
// carried point to it through FILFRE and SEQFRE. The datasets:
//   qrDin_Compra          the bill (cached; UpdateCompra inserts without SEQUEN, which the
//                         database gives, and modifies by the key as read);
//   Item                  the purchases carried (cached; UpdateItem writes only the link:
//                         ATU_EM, SIGNAT, FILFRE, SEQFRE of the purchase, for read and for
//                         appended rows alike);
//   Detalhe               one purchase about to be linked;
//   PagCompra             the instalments (TV_PGT, cached, UpdatePagCompra);
//   qrDin_CentroDeCusto   the cost-centre rows being edited (opened empty, insert only) and
//   qrDin_TabTemp         the saved ones, deleted in memory when a bill opens, so that the
//                         save deletes the saved set and inserts the edited one;
//   qrDin_CTR, qrDin_TabTemp2  the same pair for business units;
//   CTA, qrCFG, qrRateio, qrTotal, Transportadora, qr_End, qrCFOP  look-ups.
//
// The freight cost apportionment (RateioFretes) and its undo (LimpaRateioFrete) are fixed
// sequences of set-based statements that find the bill by its key as shown (carrier,
// series, subseries, number) and run on the data module's connection, inside the caller's
// transaction. GravaNovo and GravaExistente write a bill with all its links in one
// transaction (TTransacaoEscopo); the caches are marked applied only after the commit, so a
// failed save leaves every typed value pending for another attempt.
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The natural key of a bill as the window shows it: carrier branch and code (right-aligned
// to 6), series (upper case), subseries (right-aligned to 3, or empty) and number
// (right-aligned to 9, without leading zeros).
struct TChaveFrete {
    QString filfor, codfor, codser, subser, numnot;
    static TChaveFrete Normaliza(const QString& filfor, const QString& codfor, const QString& codser,
                                 const QString& subser, const QString& numnot);
    bool Completa() const;
};

// The payable profile of ICMS substitution on freight of a branch (TD_STF).
struct TPerfilSTFrete {
    QString filfor, codfor, codfps, tipcta, filcta, coddar, subser, codser;
    QVariant codcfo, codcus, codctr, codset, diaven, seqcta;
};

// What a save needs besides the datasets.
struct TOpcoesGravacaoFrete {
    TChaveFrete chave;
    bool conhecimento = false;   // kind "Conhecimento" (else "Conhecimento Fatura")
    QString metodo;              // 'P' by weight, 'V' by value
    bool pesoPermitido = true;   // false when some purchase lacks weights
    QString filialUsuario, codigoUsuario;
};

struct TResultadoGravacaoFrete {
    QString mensagem;            // the apportionment's message (ICMS-substitution total)
    QString codstf;              // the branch's ST payable profile (new bills)
    QString sequen;              // the bill's sequence
};

class TdmFrete : public QObject {
    Q_OBJECT
public:
    explicit TdmFrete(QObject* owner = nullptr, TZConnection* geral = nullptr);
    ~TdmFrete() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *qrDin_Compra, *Item, *Detalhe, *PagCompra, *qrDin_CentroDeCusto, *qrDin_TabTemp, *qrDin_CTR,
        *qrDin_TabTemp2, *CTA, *qrCFG, *qrRateio, *qrTotal, *Transportadora, *qr_End, *qrCFOP;
    TZELVARUpdateSQL *UpdateCompra, *UpdateItem, *UpdatePagCompra;

    // The bill of a key: rebuilds qrDin_Compra (an empty subseries matched through ISNULL).
    void AbreDocumento(const TChaveFrete& chave);
    // The bill of a branch and sequence (a choice of the search dialog).
    void AbreDocumentoPorSequencia(const QString& codfil, const QString& sequen);
    // Columns and formats of the bill's fields (also of a row inserted into an empty result).
    void AbreTransportadora(const QString& filfor, const QString& codfor);
    void AbreItens(const QString& filfre, const QString& seqfre);
    void AbreDetalhe(const QString& codfil, const QString& sequen);
    void AbrePagCompra(const QString& codfil, const QString& sequen);
    // Empty edited sets of cost centres and business units.
    void AbreCentroCustos();
    void AbreCentroDeReceitas();
    // The edited cost centres emptied (the saved ones keep their deletions).
    void EsvaziaCentroCustos();
    // The saved cost centres (business units) of a bill copied into the edited set, the saved
    // rows deleted in memory; the sum of their values.
    Currency CarregaCentroCustos(const QString& codfil, const QString& sequen);
    Currency CarregaCentroReceitas(const QString& codfil, const QString& sequen);
    void AbreRateio(const QString& filcta, const QVariant& seqcta);
    void AbreEnderecos(const QString& filcli, const QString& codcli);
    void AbreConfiguracao();

    // The session user may register documents for the partner (VePagtoFuncionario).
    bool PermiteParceiro(const QString& filpar, const QString& codpar);
    // The purchase has some item that is not a service.
    bool TemProdutos(const QString& codfil, const QString& sequen);
    // The bill has instalments in any state.
    bool TemParcelas(const QString& codfil, const QString& sequen);
    bool UsaSTNoFrete();
    QString LeTipoRateio();

    // The apportionment: seven statements (two only with ICMS substitution on freight);
    // by weight exactly when metodo is 'P' and weight is allowed. The message is empty or
    // the ICMS-substitution total.
    QString RateioFretes(const TChaveFrete& chave, bool pesoPermitido, const QString& metodo);
    // Zeroes what the apportionment wrote for the bill (run while its purchases are linked).
    void LimpaRateioFrete(const TChaveFrete& chave);

    // A new bill (qrDin_Compra inserting): insert, read back by its natural key, centres,
    // business units, instalments ("Conhecimento Fatura"), purchase links, apportionment,
    // commit; then the caches are marked applied. On failure everything is rolled back and
    // the bill is new again.
    TResultadoGravacaoFrete GravaNovo(const TOpcoesGravacaoFrete& opcoes);
    // A saved bill: cancelled (FLGEST 'D') undoes the apportionment and unlinks its
    // purchases; centres replaced; the bill written; an open one ('A') apportioned again.
    TResultadoGravacaoFrete GravaExistente(const TOpcoesGravacaoFrete& opcoes);

    // The ST payable profile of a branch and the ST total of the purchases of a bill, read
    // after the commit; false when the branch has none or the total is not above 0.
    bool LeSTFrete(const QString& codstf, const QString& codfil, const QString& sequen, TPerfilSTFrete& perfil,
                   Currency& total);

    // The database's own release of a purchase that a cancelled bill carried (the procedure
    // RETIRA_FRETE_MOV with the purchase's branch and sequence), run before its link is
    // cleared, inside the caller's transaction.
    void RetiraFreteMov(const QString& codfil, const QString& sequen);

    // Writes a field whatever its read-only flag.
    static void DefineForcado(TZQuery& q, const QString& campo, const QVariant& valor);
    // Every column of Item read-only except VIRTUAL (or all writable).
    void ProtegeCamposCompra(bool protege);

private:
    TZQuery* Cria(const char* nome, bool cache = false);
    void MontaSelecaoDocumento(class TSqlAdd& sql);
    void PreparaDocumento();
    static void FormataCentros(TZQuery* q);
    void GravaCentros(const QString& codfil, const QString& sequen, const QString& tipnot);
    void VinculaCompras(const QString& codfil, const QString& sequen);
    void DesvinculaCompras();
    void AplicaApos();
    QString LeSequenciaGravada(const TChaveFrete& chave);
    QString CodStfFilial(const QString& codfil);
    TZConnection* m_conexao;
    TZQuery* m_temp;
};

extern TdmFrete* dmFrete;
TdmFrete* CriaDmFrete();
