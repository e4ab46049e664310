#pragma once
// TdmFatura: the data of the supplier-invoice register (TfrmFatura, ZVFCDFAT.h).
//
// An invoice is a row of ZV_COM with TIPNOT 'F' (TIPPAR 'F' supplier, 'T' carrier), read
// through TV_CMP; the documents it groups point to it through SEQFAT (same branch). The
// datasets:
//   qrDin_Fatura    the invoice (cached; UpdateFatura inserts without SEQUEN, which the
//                   database gives, and modifies only the columns an existing invoice may
//                   change);
//   Item            the grouped documents (cached; UpdateItem writes ATU_EM, SIGNAT and
//                   SEQFAT of a document, one row each); VLRCOR is a column of memory;
//   Detalhe         one document about to be added;
//   PagCompra       the instalments (TV_PGT with SITUACAO; cached, UpdatePagCompra);
//   qrListaCompras  the documents the invoice search hands over (opened empty);
//   qrDin_BuscaFat, qrCliente, qrDin_TabTemp, qr_CFOP  look-ups.
//
// The data module stands as the invoice register the payables search knows
// (DefineRegistroFaturas, ZVFLCFAT.h): its flag IncluindoDocumentos and its list. GravaNovo
// and GravaExistente write in one transaction (TTransacaoEscopo); the caches are marked
// applied only after the commit, so a failed save leaves the typed values pending.
#include "ZVFLCFAT.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TChaveFrete;

// The key an invoice is opened by, as the search criteria give it.
struct TChaveFatura {
    QString codfil, filfor, codfor, codser, numnot;
};

struct TOpcoesGravacaoFatura {
    TChaveFatura chave;
    QString filialUsuario, codigoUsuario;
};

class TdmFatura : public QObject {
    Q_OBJECT
public:
    explicit TdmFatura(QObject* owner = nullptr, TZConnection* geral = nullptr);
    ~TdmFatura() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *qrDin_Fatura, *Item, *Detalhe, *PagCompra, *qrDin_BuscaFat, *qrListaCompras, *qrCliente, *qrDin_TabTemp, *qr_CFOP;
    TZELVARUpdateSQL *UpdateFatura, *UpdateItem, *UpdatePagCompra;

    // The register as the invoice search sees it (flag and list).
    TRegistroFaturas Registro;
    bool IncluindoDocumentos() const { return Registro.IncluindoDocumentos; }
    void DefineIncluindoDocumentos(bool incluindo) { Registro.IncluindoDocumentos = incluindo; }

    // The invoice of a key: with a cancellation sequence, the row of that SEQCAN; else the
    // row whose SEQCAN is null.
    void AbreFatura(const TChaveFatura& chave, const QString& seqcan);
    // Invoices of the key (SEQCAN null only when asked).
    int ContaFaturas(const TChaveFatura& chave, bool semCancelamento);
    // The cancelled invoice of the key and cancellation sequence, in qrDin_BuscaFat; false
    // when there is none.
    bool LeFaturaCancelada(const TChaveFatura& chave, const QString& seqcan);
    void AbreItens(const QString& codfil, const QString& seqfat);
    void AbreDetalhe(const QString& codfil, const QString& sequen);
    void AbrePagCompra(const QString& codfil, const QString& sequen);
    void AbreListaCompras();
    // The partner's names from ZV_CLI; false when it does not exist.
    bool LeParceiro(const QString& filial, const QString& codigo, QString& nome, QString& fantasia);
    // The session user may register invoices of the partner (VePagtoFuncionario not 0).
    bool PermiteParceiro(const QString& filial, const QString& codigo);
    // CFOPGeradorCredito of a CFOP code.
    QString GeraCredito(const QString& cfop);

    // A new invoice (qrDin_Fatura inserting): insert, sequence read back by the key,
    // instalments, document links, commit; then the caches are marked applied. Returns the
    // sequence. On failure everything is rolled back and the invoice is in edit again.
    QString GravaNovo(const TOpcoesGravacaoFatura& opcoes);
    // A saved invoice: a cancelled one (FLGEST 'D') unlinks its documents and lists them in
    // the record notes; the notes are cut to 4,000 characters; the modify list written.
    void GravaExistente();

    // Every column of Item read-only except VIRTUAL (or all writable).
    void ProtegeCamposCompra(bool protege);
    // Drops whatever the register left unsaved in its datasets.
    void DescartaPendencias();

private:
    TZQuery* Cria(const char* nome, bool cache = false);
    void CondicoesChave(class TSqlAdd& sql, const TChaveFatura& chave);
    QString LeSequenciaGravada(const TChaveFatura& chave);
    void AplicaApos();
    TZConnection* m_conexao;
};

extern TdmFatura* dmFatura;
TdmFatura* CriaDmFatura();
