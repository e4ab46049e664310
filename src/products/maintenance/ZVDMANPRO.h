#pragma once
// TdmManPro: the data of the bulk product maintenance ("Manutenção de Produtos", window
// TfrmManPro). Created once at start-up (global dmManPro, reached through CriaDmManPro(), which
// makes it when start-up has not).
//
// Connections. The seven result sets, qrDin_RefFor and qr_NCM run on the module's own
// connection db_ManPro ("manpro"): ConectaBanco points it at the session's database and server
// (ServidorBanco) with the access registered, when the window is created; DesconectaBanco closes
// the sets and disconnects it when the window closes. Every other dataset runs on the session's
// main connection as it is when the dataset opens (nothing is taken at construction).
//
// The result sets, one row per (every set starts with VIRTUAL = 'F', the "Replicar" mark: a data
// column, so marking a row edits it and counts as a change; the update objects never write it):
//   qrDin_ProdutoGra          grade item (ZV_GRA)                        -> up_ProGra
//   qrDin_Produto             product (its TIPVAL, VALIDA: the pair its listed grade
//                             items share, else null)     -> up_Pro
//   qrDin_Saldo               stock-balance row (ZV_SAL)                 -> up_Sal
//   qrDin_Fornecedor          product-supplier link (ZV_PXF)            -> up_For
//   qrDin_RefFor              the supplier references of one grade item and supplier (ZV_REF,
//                             parameters FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) -> up_RefFor
//   qrDin_Precos              price row (ZV_PRE)                          -> up_Pre
//   qrDin_Impostos            product and state (ZV_IUF)                  -> up_Imp
//   qrDin_ImpostosFornecedor  supplier fiscal row of a product (ZV_IFO)  -> up_ImpFor
// All of them keep their changes in memory (CachedUpdates) until the save applies them. Each
// update object holds only a modify statement (rows are never inserted or deleted here) that
// writes its listed columns and finds the row by the old values of its key; a modify writes the
// columns the row changed and only while the stored row still holds what was read there.
//
// Look-ups (main connection):
//   CFG               CLASS1..CLASS4, NOME_CLASSIFICACAO of ZV_CFG
//   Marca             the producer's name (TV_MAR) by :FILMAR, :CODMAR
//   Substituido       CODMAR, MARGEM of the substitution margins of the state of the database's
//                     own store (TV_SBT), ordered by CODMAR
//   qr_MarcaProdutor  the brands (FILMAR, CODMAR, ITEMAR, DESMAR) by DESMAR
//   qr_CTA_VENEST, qr_CTA_COMEST  general accounts (TIPCTA 'G', USOCTA 'O') with TITCTA
//   qrCliente         a supplier of TV_FOR with its branch, by :PFILCLI, :PCODCLI
//   qrOrigem          product origins (CODINT, DESORI)
//   Qr_Classi         the classes (DESCLA, CODFIL, SEQUEN) by DESCLA
//   qr_Produtor       the producers (FILCLI, CODCLI, PRODUTOR) by name
//   qr_ANP            the fuel codes (NOME_ANP, CODANP)
//   (and, read once by the window, the states of the branches: EstadosFiliais)
// and on db_ManPro: qr_NCM (CODNCM, NOMNCM, FLGATI of ZV_NCM by :CODNCM).
//
// The search, as the window runs it:
//   1. the window checks its filter panel and fills a TFiltroManPro from its controls;
//   2. CampoNumericoInvalidoManPro names a number text that is not a number (the window shows
//      MensagemNumeroInvalidoManPro and focuses the control);
//   3. FechaResultados closes what a search replaces; MontaPesquisa builds the seven statements;
//   4. AbreGradeProduto opens the grade set, the product set and their look-ups (qr_MarcaProdutor,
//      qr_CTA_VENEST, qr_CTA_COMEST, Qr_Classi, qr_Produtor, qr_ANP) and answers whether the
//      grade set found rows (when not, it closes the grade set and leaves the product set open);
//   5. with rows, AbreDemais opens the balance, supplier, price and state-tax sets, qrOrigem and
//      the supplier-tax set, in that order.
// Pesquisa runs 3 to 5. Every typed text, code, branch and number reaches the statements as a
// bound parameter with its column's type (a "%" typed in a text keeps its LIKE meaning; an
// apostrophe is an apostrophe).
#include <QObject>
#include <initializer_list>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The conditions of the filter panel as its controls hold them: check boxes as booleans, texts
// as typed, combo values as ValorCombo gives them (empty when nothing is chosen), code fields as
// the exit handlers left them (padded). The search applies the rules of which conditions take
// part: a reference ("Básica" or "Grade") switches off the name, ESPMAT, brand, producer,
// class, department, classes 1 to 4, controlled list, service level, supplier and NCM
// conditions; a condition whose value is empty takes no part.
struct TFiltroManPro {
    // "Referência:" (texts as typed)
    bool refBasica = false;     // ckREFBAS "Básica"
    QString refBas;             // edREFBAS
    bool refGrade = false;      // ckRefpro "Grade"
    QString refPro;             // edREFPRO
    // free texts
    QString nomeInicia, nomeContem;     // edProdutoInicia, edProdutoCom
    QString espInicia, espContem;       // ed_EspIni, ed_EspCon
    QString marcaInicia, marcaContem;   // edMarIni, edMarCon
    int situacao = 0;                   // rgAtivos: 0 "Todos", 1 "Ativos", 2 "Desativados"
    // "Estoque" (balance set only)
    bool filial = false;                // ckFilial
    QString filialEstoque;              // dbFilial value
    bool estoque = false;               // ckEstoque "Descrição"
    QString subEstoque;                 // cbEstoque value (CODMUL)
    // "Outros filtros"
    bool produtor = false;              // CheckBoxMarca
    QString filMar, codMar;             // edMarcaFil value, ComboDlgMarca text
    bool classe = false;                // ck_cla
    QString filCla, seqCla;             // cb_filcla value, cb_seqcla text
    bool departamento = false;          // CheckBoxDepto
    QString depart;                     // ComboDepto value
    bool classeN[4] = {false, false, false, false};   // CheckBoxClasse1..4
    QString codClasse[4];                             // ComboClasse1..4 values
    bool lpc = false;                   // ck_lpc
    QString codLpc;                     // cb_lpc value
    bool nivel = false;                 // ck_codniv
    QString codNiv;                     // cb_codniv value
    bool fornecedor = false;            // ck_Fornecedor
    QString filFor, codFor;             // cb_filfor value, cd_CODFOR text
    bool ncm = false;                   // ck_CODNCM
    QString codNcm;                     // cd_CODNCM text
    bool ncmDesativado = false;         // ck_NCMDesativado
    bool semNcm = false;                // ck_SemNCM
    // "Impostos Estaduais" (ZV_IUF)
    bool uf = false;                    // ck_UfImpEst
    QString estado;                     // DBUF value
    bool regimeEspecial = false;        // DBREGESP
    bool aliqIcms = false;              // ck_AliquotaICMSImpEst
    QString resIcm;                     // DBALIQICMS value
    bool aliqEsp = false;               // ck_AliquotaEspImpEst
    QString redEsp;                     // DBALIQESP value
    bool prodSubst = false;             // ck_ProdSubstImpEst
    QString calSub;                     // DBPRODSUBS value: "R" or "D"
    bool retencao = false;              // ck_RetencaoImpEst
    QString redUme;                     // DBRETENCAOME value
    bool reducao7 = false;              // ck_ReducaoEst7ImpEst
    QString reduc1;                     // DBREDUCAO7 value
    bool reducao12 = false;             // ck_ReducaoEst12ImpEst
    QString reduc2;                     // DBREDUCAO12 value
    bool lucroSubst = false;            // ck_LucroSubsImpEst
    QString lucSub;                     // DBLUCSUBS value (CODMAR of Substituido)
    bool sitTrib = false;               // ck_SituacaoTributariaImpEst
    QString subTri;                     // DBSITTRIB value: "0".."4"
    bool cfop = false;                  // ck_CfopProdImpEst
    QString codCfp;                     // DBCFOPPROD value
    bool mvaVenda = false;              // CheckBoxMVA
    QString mvaDe, mvaAte;              // edMVAFiltro1, edMVAFiltro2
    bool mvaC04 = false, mvaC07 = false, mvaC12 = false;   // ck_MvaComp4/7/12ImpEst
    QString mvaC04Texto, mvaC07Texto, mvaC12Texto;         // edtMVACOMP4/7/12
    bool fcp = false;                   // ck_PERFCP
    QString perFcp;                     // edtPERFCP
};

// The number texts of the filter that take part in the search, in the panel's order.
enum class TCampoNumericoManPro { Nenhum, MvaDe, MvaAte, MvaC04, MvaC07, MvaC12, Fcp };
// The first number text that takes part and is not a number ("," or "." as the decimal mark);
// Nenhum when all are numbers.
TCampoNumericoManPro CampoNumericoInvalidoManPro(const TFiltroManPro& f);
// "Informe um número válido em <caption>." for the field (empty for Nenhum).
QString MensagemNumeroInvalidoManPro(TCampoNumericoManPro c);

// The text of a substitution-margin entry: "Margem " + (codmar + 1 with two digits) + ": " +
// margem + "%" ("Margem 01: 30%" for 0 and 30; a decimal margin with its decimals, "32,5%").
QString TextoMargemSubstituicao(qint64 codmar, double margem);

// The result sets in the order of the window's tabs.
enum class TConjuntoManPro { Grade, Produto, Saldo, Fornecedor, Precos, Impostos, ImpostosFornecedor };

// What the NCM table says of a typed code (qr_NCM).
enum class TSituacaoNcmManPro { Inexistente, Desativado, Ativo };

class TdmManPro : public QObject {
    Q_OBJECT
public:
    explicit TdmManPro(QObject* owner = nullptr);
    ~TdmManPro() override;

    // The module's own connection ("manpro").
    TZConnection* db_ManPro;

    // Result sets (db_ManPro, cached updates).
    TZQuery* qrDin_ProdutoGra;
    TZQuery* qrDin_Produto;
    TZQuery* qrDin_Saldo;
    TZQuery* qrDin_Fornecedor;
    TZQuery* qrDin_RefFor;
    TZQuery* qrDin_Precos;
    TZQuery* qrDin_Impostos;
    TZQuery* qrDin_ImpostosFornecedor;
    TZQuery* qr_NCM;

    // Update objects (modify only).
    TZELVARUpdateSQL* up_ProGra;
    TZELVARUpdateSQL* up_Pro;
    TZELVARUpdateSQL* up_Sal;
    TZELVARUpdateSQL* up_For;
    TZELVARUpdateSQL* up_RefFor;
    TZELVARUpdateSQL* up_Pre;
    TZELVARUpdateSQL* up_Imp;
    TZELVARUpdateSQL* up_ImpFor;

    // Look-ups (main connection).
    TZQuery* CFG;
    TZQuery* Marca;
    TZQuery* Substituido;
    TZQuery* qr_MarcaProdutor;
    TZQuery* qr_CTA_VENEST;
    TZQuery* qr_CTA_COMEST;
    TZQuery* qrCliente;
    TZQuery* qrOrigem;
    TZQuery* Qr_Classi;
    TZQuery* qr_Produtor;
    TZQuery* qr_ANP;

    // The set of a tab.
    TZQuery* Conjunto(TConjuntoManPro c) const;
    // The columns of a set that are read-only (locked in its grid).
    static QStringList ColunasSomenteLeitura(TConjuntoManPro c);

    // Connects db_ManPro (when not connected) to the session's database on `servidor`, with the
    // access registered. Database errors propagate.
    void ConectaBanco(const QString& servidor);
    // Closes the result sets, qrDin_RefFor and qr_NCM and disconnects db_ManPro.
    void DesconectaBanco();

    // --- search
    // Closes the grade, product, balance, supplier, price and state-tax sets (and qrDin_RefFor)
    // and the look-ups Qr_Classi, qr_Produtor, qr_ANP, qr_MarcaProdutor and qrOrigem.
    void FechaResultados();
    // Builds the statements of the seven sets for the filter (the supplier-tax set is closed by
    // it). Throws the message of CampoNumericoInvalidoManPro when a number text is not a number.
    void MontaPesquisa(const TFiltroManPro& f);
    // Opens the grade set, Qr_Classi, qr_Produtor, the product set, qr_ANP, qr_MarcaProdutor,
    // qr_CTA_VENEST and qr_CTA_COMEST. True when the grade set found rows; otherwise the grade
    // set is closed again and the product set stays open.
    bool AbreGradeProduto();
    // Opens the balance, supplier, price and state-tax sets, qrOrigem and the supplier-tax set.
    void AbreDemais();
    // FechaResultados, MontaPesquisa, AbreGradeProduto and, when it found rows, AbreDemais.
    bool Pesquisa(const TFiltroManPro& f);
    // Whether any of the given sets holds changes not yet saved or is in an edit.
    bool TemAlteracoes(std::initializer_list<TConjuntoManPro> conjuntos) const;
    // Closes the seven result sets and qrDin_RefFor, dropping their changes.
    void FechaConjuntos();

    // --- look-ups of the filter panel and the editors
    // The configured name of class n (1..4), trimmed; empty when the class is not used.
    QString NomeClasse(int n) const;
    // The configuration's classification name with capitalised words (INITCAP(LOWER(...))).
    QString NomeClassificacao();
    // Description of the class (ZV_CLA) of a branch and sequence; empty when none.
    QString DescricaoClasse(const QString& filial, const QString& sequencia);
    // Name (NOMCLI of ZV_CLI) of a partner; empty when none.
    QString NomeParceiro(const QString& filial, const QString& codigo);
    // Reopens Marca for a producer; the producer's name (empty when none).
    QString NomeProdutor(const QString& filial, const QString& codigo);
    // Reopens qrCliente for a supplier key; true when it found the supplier.
    bool AbreFornecedor(const QString& filial, const QString& codigo);
    // Opens Substituido and answers its entries (TextoMargemSubstituicao, CODMAR) in its order,
    // for PreencheMargensSubstituicao.
    QVector<QPair<QString, qint64>> MargensSubstituicao();
    // The states of the chain's branches (SELECT DISTINCT UFLOJA FROM TD_FIL), trimmed, nulls
    // left out, for the window's EstadosFiliais.
    QStringList EstadosFiliais();

    // qrDin_Saldo's BeforePost: when INI_CM, QTD_CM, VLR_CM or VLRCMG differs, as text, from
    // its OLD_ copy, CAL_CM becomes null and ATU_CM 'F' (the average cost is to be
    // recalculated).
    void qrDin_SaldoBeforePost(TZQuery& ds);

    // --- editing (ZVDMANPROEdicao.cpp)
    // The grade item that already uses a reference, as a grade reference (its REFPRO trimmed)
    // or as one of its EAN codes (ZV_EAN), named as the warning names it: "\"" + the product's
    // description, " - " and its detail text (ESPMAT), the division and subdivision items' long
    // names (those of items other than 0) + "\", Código: " + FILMAT + "-" + CODMAT; empty when none
    // does. `itemProprio` (FILMAT, CODMAT, CODCOR, CODTAM of the row typed) is left out: a grade
    // item's own reference and EAN codes do not make it repeated. Main connection, bound.
    QString ProdutoComReferencia(const QString& referencia, const QVariantList& itemProprio = {});
    // How many lots (ZV_LOT) a product has. Main connection, bound.
    int QuantidadeLotes(const QString& filmat, const QString& codmat);
    // What qr_NCM (the window's own connection) finds for a code; the query is closed again.
    TSituacaoNcmManPro SituacaoNCM(const QString& codigo);

    // --- save (ZVDMANPROGrava.cpp)
    // Writes every cached change of the seven result sets: a row still in edit is posted, then,
    // in one transaction of db_ManPro (opened here unless one is open), the sets are applied in
    // the order grade items, products, balances, supplier links, prices, state taxes, supplier
    // taxes, one update per changed row; the transaction is committed and only then are the
    // sets' changes marked as applied. On any failure the transaction is rolled back, every
    // change of all seven sets stays pending (a retry writes each of them once) and the error
    // goes on to the caller; no set's error handler runs meanwhile, so nothing is shown while
    // the transaction is still open.
    void AplicaAlteracoes();
    // After a save: closes the seven result sets, qr_MarcaProdutor and qrOrigem.
    void FechaAposGravar();

private:
    void CriaConjuntos();
    void CriaAtualizacoes();
    void CriaConsultas();
    void AbreSeFechado(TZQuery* q);
};

extern TdmManPro* dmManPro;
TdmManPro* CriaDmManPro();

// Whether a typed grade reference may be used: false, after the warning "Referência repetida: "
// + CR LF + the product that has it (title "Aviso"), when another grade item uses it as its
// reference or as an EAN code (TdmManPro::ProdutoComReferencia); false at once, with no message
// and no query, for an empty reference; true otherwise. Query errors reach the caller.
bool VerificaReferenciaUnica(const QString& referencia, const QVariantList& itemProprio = {});
