#pragma once
// TdmProduto: the product register's data module. One dataset per table or view the
// product window shows, all tied to the product key (FILMAT + CODMAT, code 5 characters
// right-aligned with blanks), with cached updates and their update objects, the
// configuration row CFG, and the dataset rules that give new rows their defaults and
// refuse rows that cannot exist yet. No widgets: the window (TfrmProduto) tells it what
// it needs through the few hooks below.
//
//     dmProduto->AbreTabelas();                       // every dataset, empty
//     dmProduto->AbreProduto("001", "  174");         // Produto and its datasets
//     dmProduto->Grade->...                           // the tabs work on the datasets
//
// Keys and update objects: UpdatePRO (FILMAT, CODMAT), UpdateGrade (modify by REFPRO,
// delete by FILMAT, SEQUEN; SEQUEN left to the database), UpdateKit, UpdatePxF, UpdateRef,
// UpdatePreco (FILPRE, SEQUEN), UpdateEstoque, UpdateRefVenda, UpdateDescontos,
// UpdateSugVen, UpdateSimilares, upIUF, upIMU, up_Nut, up_Itp, upIFO (CODFIL, SEQUEN).
// Rows keyed by CODFIL + SEQUEN get the session's branch in CODFIL; the database gives
// SEQUEN.
#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVariantMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <tuple>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmProduto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmProduto() override;

    // The connection given, else the default connection as it is when asked (the module
    // may be built before the session connects).
    TZConnection* Conexao() const;

    TZQuery *Produto, *Grade, *GradeTP, *ProdutoTP, *Kit, *GradeKit, *ProdutoKit, *PxF, *RefCompra, *Descontos,
        *Provedor, *Preco, *TabelaPreco, *qr_Estoque, *qr_CodigoSaldo, *CabGrade, *RefVenda, *D_EAN, *Similares,
        *qrDin_SugVen, *ReferenciaPro, *qrIUF, *qrUFFIL, *qrIRE, *qrIMU, *qrCIDFIL, *qrIFO, *qr_Nut, *qr_Itp,
        *qrCusto, *Marca, *qrProdutor, *Filial, *Substituido, *CFG, *Desativa, *qr_Mon, *CTR, *qr_CTA_VENEST,
        *qr_CTA_COMEST, *UsoGeral, *qrUsoGeral, *qrDin_ExecIPIICM;
    TZELVARUpdateSQL *UpdatePRO, *UpdateGrade, *UpdateKit, *UpdatePxF, *UpdateRef, *UpdatePreco, *UpdateEstoque,
        *UpdateRefVenda, *UpdateDescontos, *UpdateSugVen, *UpdateSimilares, *upIUF, *upIMU, *up_Nut, *up_Itp,
        *upIFO;

    // Every dataset the window opens at creation (all but the Tag-1 ones: qrDin_ExecIPIICM
    // and the two account queries, which the window opens itself), and closes again.
    QList<TZQuery*> TabelasDaJanela() const;
    void AbreTabelas();
    void FechaTabelas();

    // Reopens Produto for the key (nothing else).
    void AbreProduto(const QString& filmat, const QString& codmat);
    // Reopens a product-keyed dataset for the loaded product.
    void Reabre(TZQuery* ds);
    // Display formats (digits, decimals) of the numeric columns of the load: those of
    // Produto, and those of the other datasets with the dictionary's formats of their
    // tables. Reopening a dataset drops its formats: call after the reopen.
    void FormataProduto();
    void FormataDependentes();
    QString FilmatAtual() const { return m_filmat; }
    QString CodmatAtual() const { return m_codmat; }

    // The grade-with-balance-code mode (set by the grade-list choice): posted grade items
    // get VALCON 1 and UNIDAD = UNIFOR.
    bool GradeComCodigoSaldo = false;
    // Whether the window's main page is the grade page (suggestion rows take the item).
    std::function<bool()> PaginaGradeAtiva;
    // Tells the window the grade or the supplier list changed (tab enabling).
    std::function<void()> GradeAlterada;
    std::function<void()> FornecedoresAlterados;
    // Tells the window the suggestion row changed kind.
    std::function<void(const QString& habilita)> SugestaoAlterada;

    // Hides inactive grade items (filter " GRAATI <> 'F'"); set again only when it changes.
    void DefineFiltroGrade(const QString& texto);
    QString FiltroGrade() const { return m_filtroGrade; }

    // Rows of qrIUF completed: one per distinct (state, special regime) of the branches,
    // the missing ones inserted with the defaults; returns how many were inserted.
    int CompletaImpostosEstaduais();
    // Rows of qrIMU completed: one per distinct branch city; returns how many were inserted.
    int CompletaImpostosMunicipais();

    // Base-reference check of a product being edited (message empty when nothing clashes;
    // limpaRefBas true when the caller must clear REFBAS).
    QString ValidaReferenciaBasica(const QString& refBas, const QString& refGrade, bool& limpaRefBas);

    // ---- the grade items (ZVDGradeItens.cpp)
    // Whether a grade item is in an inventory count (ZV_IIN), has a sale reference stored
    // (ZV_EAN) or is in a sale (ZV_IVE).
    bool ExisteItemInventario(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam);
    // How many characterisation attributes the grade items have (TD_CRT, use 'G').
    int ContaCaracterizacoesGrade();
    // Characterisation attributes configured for products (TD_CRT, USODET 'P').
    int ContaCaracterizacoesProduto();
    bool ExisteReferenciaVenda(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam);
    bool ExisteItemVenda(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam);
    // The grade item of any product whose reference or sale reference is `referencia`, as
    // the reference check names it ("DESMAT - ESPMAT - colour - size", Código: FIL-COD); empty
    // when nobody holds it.
    QString DonoReferencia(const QString& referencia);
    // A grade (TD_GRA) with the names of its division and subdivision and the balance item
    // of the subdivision (TD_SUB.CODSAL, null when none).
    struct TGradeLida {
        bool existe = false;
        QString nomeDivisao, nomeSubdivisao;
        QVariant codigoSaldo;
    };
    TGradeLida LeGrade(const QVariant& codgra);
    // The grades for the grade combo: code, name and active flag, by name.
    QList<std::tuple<QVariant, QString, bool>> Grades();

    // Services for the tabs.
    QString VerificaRemocaoItemGrade(const QString& filmat, const QString& codmat, int codtam, int codcor);
    bool ExisteKitItemGrade(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // Whether the product is the tax model of an NCM (ZV_NCM names it).
    bool ProdutoEhModeloNCM(const QString& filmat, const QString& codmat);
    bool ProdutoGravado(const QString& filmat, const QString& codmat);
    // Whether level-1 class `classe` is a fuel class (TD_CL1.COMBUS).
    bool EhCombustivel(const QVariant& classe);
    // DESCLA of the classification (branch, sequence as stored); "" when there is none.
    QString DescricaoClassificacao(const QString& filcla, const QString& seqcla);
    // The picture files of a department (TD_DEP.IMGDEP) and of a picture group
    // (TD_IMG.NOMIMG); "" when there is none.
    QString ImagemDepartamento(const QVariant& codigo);
    QString ImagemGrupo(const QVariant& codigo);
    // DESDET of the product as text with line breaks turned into blanks.
    QString DescricaoWeb(const QString& filmat, const QString& codmat);
    // Brands of a producer into qrProdutor (ITEMAR, DESMAR by DESMAR); true when any.
    bool AbreMarcasProdutor(const QString& filmar, const QString& codmar);

    // ---- the price tables (ZVDProdutoPrecos.cpp)
    // Inserts at once the missing price rows of the product's stored grade items, one per
    // price table (deactivated ones too) and item: no price, currency 0, active, ideal
    // discount 0, dated by the server. Returns how many were inserted.
    int GeraPrecosFaltantes(const QString& filmat, const QString& codmat);
    // The display formats of the price rows (after a reopen).
    void FormataPrecos();

    // ---- suppliers, purchase references and discounts (ZVDProdutoFornecedores.cpp)
    // The names (NOMCLI, ULTNOM) of a partner by branch, code and type (TV_PVD); empty when
    // no partner has that key.
    QPair<QString, QString> NomesProvedor(const QString& filial, const QString& codigo, const QString& tipo);
    // Narrows the discounts to one supplier of one grade item (nothing shown with an empty
    // item), and the numbering of the discounts: for each purchase reference as RefCompra is
    // filtered, its discounts in NUMDES order take the counter's next numbers, the counter
    // running on from one reference to the next.
    void FiltraDescontos(const QVariant& codcor, const QVariant& codtam, const QString& filfor, const QString& codfor);
    void RenumeraDescontos();
    // The counter that numbers new discounts (NUMDES).
    int ProximoDesconto() { return ++m_contadorDescontos; }

    // ---- what the checks before a save read
    // Lots of the product (ZV_LOT), contracts of it (ZV_CTT), contract items covering it
    // (ZV_ICT).
    int ContaLotes(const QString& filmat, const QString& codmat);
    int ContaContratos(const QString& filmat, const QString& codmat);
    int ContaItensContrato(const QString& filmat, const QString& codmat);
    // The rate of an ICMS rate code (TD_ICM.RESICM), 0 when unknown.
    double AliquotaICM(const QVariant& codigo);
    // The rate of an IPI rate code (TD_IPI.RESIPI, kept as text: "5%"), 0 when the code is
    // unknown or its text is not a number.
    double AliquotaIPI(const QVariant& codigo);
    // What the IPI tax situation combo shows for a situation (its domain's description),
    // the code itself when the domain does not list it.
    QString TextoSituacaoIPI(const QVariant& situacao);
    // The balance subdivision of a grade (TD_SUB.CODSAL of the grade's subdivision group,
    // read into qr_CodigoSaldo) and the name of that subdivision item; false when the grade
    // has none.
    bool LeSubdivisaoSaldo(const QVariant& codgra, QVariant& codigoSaldo, QString& nomeSaldo);
    // A kit of contract type holds this product (ProdutoKit reopened for the product).
    bool ProdutoKitContrato();

    // ---- kits, similar items, suggestions, nutrition and production inputs
    // (ZVDProdutoComposicao.cpp)
    // GradeKit opened on one grade item (reference, description, division and subdivision
    // names, DECIMA of its product).
    void AbreGradeKit(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // ReferenciaPro opened on a grade reference (TV_IPR); false when no item has it.
    bool AbreReferenciaPro(const QString& refpro);
    // A grade item as the product view shows it: REFPRO, DESMAT, ESPMAT, ITEDIV, ITESUB,
    // UNIDAD and PRECOV by column name.
    struct TItemProduto {
        bool existe = false;
        QVariantMap valores;
    };
    TItemProduto LeItemProduto(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // DESMAT and ESPMAT of a product; false when there is no such product.
    bool LeDescricaoProduto(const QString& filmat, const QString& codmat, QString& desmat, QString& espmat);
    // "Sugere": TR_CXG rebuilt as a whole from TV_CXG (every product of the database) in
    // one transaction (opened here unless one is open); returns the pairs written. A
    // failure rolls back what this opened, leaving TR_CXG as it was, and reaches the caller.
    int GeraTabelaSugestoes();

    // ---- the save
    // Writes every pending row of the product's datasets in one transaction on the
    // connection (opened here unless one is open already), in the order the register
    // needs; after the commit the caches are marked applied. Any failure rolls back what
    // this opened, puts filters, walk settings and column locks back, leaves Produto on
    // its first row in edit with every cached change pending, and reaches the caller.
    // `erroAtualizaMov` receives an error of the stock-movement routine, which does not
    // stop the save.
    void GravaProduto(const std::function<void(const QString& erro)>& erroAtualizaMov);
    // Branch, code and NCM of the product as the last save started it.
    QString FilmatGravado() const { return m_filmatGravado; }
    QString CodmatGravado() const { return m_codmatGravado; }
    QString NcmGravado() const { return m_ncmGravado; }
    // Removes every price row of the grade item of branch `filmat` and sequence `sequen`.
    void ApagaPrecosItemGrade(const QString& filmat, const QVariant& sequen);
    // The IPI and ICMS percentages of the current purchase reference into the supplier row
    // of the same grade item (updated, or inserted with TIPFOR 'F').
    void SalvaIPIICM();
    // The online-store description of the product (PostgreSQL keeps it apart from the row).
    void GravaDescricaoWeb(const QString& filmat, const QString& codmat, const QString& html);
    // The product becomes the tax model of the NCM (any other NCM naming it lets it go), in
    // a transaction of its own; false (and nothing changed) on failure, which is logged.
    bool DefineModeloNCM(const QString& filmat, const QString& codmat, const QString& codncm);
    // ---- the tax pages and the NCM tax model (ZVDImpostosProduto.cpp)
    // The ZV_NCM row of a code: whether it exists and is active.
    struct TNcmLido {
        bool existe = false;
        bool ativo = false;
    };
    TNcmLido LeNCM(const QString& codncm);
    // The tax model of an NCM: false when ZV_NCM has no row for the code; branch and code
    // empty when the row names no model.
    bool ModeloDoNCM(const QString& codncm, QString& filmat, QString& codmat);
    // The CEST codes allowed for an NCM (their ZV_CESxNCM code is '*' or a prefix of it), by
    // code, shown as "01.234.56 - description" (" --> Desativado" when inactive).
    struct TCest {
        QString codigo, texto;
        bool ativo = true;
    };
    QList<TCest> CestsDoNCM(const QString& ncm);
    // The service list (active, not of level 1): code and "code - description"; the text of
    // one code (empty when the list lacks it).
    QList<QPair<QString, QString>> Servicos();
    QString TextoServico(const QString& codsrv);
    // A supplier of the supplier taxes (TV_PVD, type 'F') with the state of its main
    // address; `existe` false when the key is no supplier.
    struct TFornecedorImposto {
        bool existe = false;
        QString filcli, codcli, nomcli, ultnom, uf;
    };
    TFornecedorImposto LeFornecedorImposto(const QString& filfor, const QString& codfor);
    // The distinct states of a partner's addresses; the state of a branch; the branch states.
    QStringList EstadosParceiro(const QString& filcli, const QString& codcli);
    QString EstadoFilial(const QString& codfil);
    QStringList EstadosFiliais();
    // The model's data read apart: its federal columns, its ZV_IMU rows, its ZV_IUF rows,
    // and its ZV_IFO rows with the partner's NOMCLI, ULTNOM and the origin's DESORI.
    enum class TParteModelo { Federais, Municipais, Estaduais, Fornecedores };
    std::unique_ptr<TZQuery> LeModelo(TParteModelo parte, const QString& filmat, const QString& codmat);
    // The federal columns the model gives, and those of them set only when the model has them.
    static QStringList ColunasFederaisModelo();
    static QStringList ColunasNumericasModelo();
    // The model product's supplier row of one supplier (code padded to six) and state of
    // origin: its fiscal values by column name; false when it has none.
    bool ImpostoFornecedorModelo(const QString& filmat, const QString& codmat, const QString& filfor, const QString& codfor,
                                 const QString& uf, QVariantMap& valores);
    // Every other product of the NCM takes the model's taxes, in one transaction (opened
    // here unless one is open): its federal columns in one update, its state, municipal and
    // supplier rows replaced by copies of the model's. Returns the products rewritten; a
    // failure rolls it all back and reaches the caller.
    int CopiaModeloNCM(const QString& codncm, const QString& filmat, const QString& codmat, TZQuery& federais);

    // Pending purchase-simulation updates (distinct ORIGEM, REGIST of TM_IFC with FLGEST
    // 'N') when ZV_CFG.FPV_PRECO_SIMULADO is set, else 0. It stands in for the count of the
    // purchase-simulation update window: once that window is in the program, its count
    // replaces this one (one count, not two).
    int ContaPendenciasSimulacao();
    // Statements of the personalised rows (TP_PRO, TP_GRA), from the dataset's columns.
    TZELVARUpdateSQL *UpdateProdutoTP, *UpdateGradeTP;

private:
    TZQuery* Nova(const char* nome, const QStringList& sql, bool cache = false);
    TZELVARUpdateSQL* Atualizacao(TZQuery* ds, const QString& tabela, const QStringList& chaves,
                                  const QStringList& calculadas);
    // The constructor's datasets, one group each.
    void DeclaraProdutoGrade();
    void DeclaraKit();
    void DeclaraFornecedores();
    void DeclaraPrecos();
    void DeclaraEstoque();
    void DeclaraReferenciasVenda();
    void DeclaraImpostos();
    void DeclaraNutricaoInsumos();
    void DeclaraAuxiliares();
    void RegrasDosDatasets();
    // The steps of the save.
    struct TGravacaoProduto;
    void EscreveExclusoes(const TGravacaoProduto& g);
    void ApagaItensGrade(TGravacaoProduto& g);
    void GravaCabecalhoProduto(const TGravacaoProduto& g);
    void GravaGradeReferencias(const TGravacaoProduto& g);
    void GravaNutricaoInsumos(const TGravacaoProduto& g);
    void GravaPrecos(const TGravacaoProduto& g);
    void GravaEstoque(const TGravacaoProduto& g, const std::function<void(const QString& erro)>& erroAtualizaMov);
    void GravaDemais(const TGravacaoProduto& g);
    void GuardaItemGrade(TZQuery& ds);
    void ItemGradeAtual(TZQuery& ds, bool codfil);

    TZConnection* m_conexao;
    QString m_filmat;
    QString m_codmat;
    QString m_filtroGrade;
    QString m_filmatGravado, m_codmatGravado, m_ncmGravado;
    int m_contadorDescontos = 0;
};

extern TdmProduto* dmProduto;
TdmProduto* CriaDmProduto();
