#pragma once
// TRegrasItemCompra: the value chain and the taxes of one product item of a purchase, worked
// on the current row of an item dataset (the register's qr_Produto, or qr_Servicos for the
// PIS/COFINS and ISS steps). The register window keeps one and fills its state before each
// call; tests drive it on an in-memory table with no window at all.
//
//   values      gross value and discount on the gross (CalculaValorBruto,
//               CalculaPercentualBruto), net value (CalculaValorMovimento,
//               CalculaDescontoTotal), chained percentages typed as "-10-5+2"
//               (CalculaDescontoComposto), the state's pass-through (AplicaRepasse) and the
//               item's share of a header amount (RateiaValorItem);
//   ICMS        every write of a supplier/company column pair goes through one Define...
//               setter: the company column (suffix DIF) is always written, the supplier
//               column only when both views are asked and it is writable; AlteraCST,
//               AplicaSituacaoICMS, CalculaICMSItem and AplicaReducaoBaseICMS work each view
//               in turn and leave the supplier view alone while it is locked (an NF-e XML
//               loaded and not released);
//   IPI, PIS    CalculaIPIItem, CalculaPISCOFINS (by the branch's regime, read once by
//               ConfiguraPISCOFINSFilial);
//   ST          ObtemMVAProduto, RecalculaSubstituicao, LimpaRetencaoItem,
//               CalculaRetencaoST and VerificaValorRetido.
//
// Amounts are doubles as the dataset holds them; A2/A4 are ArredondaValor to 2 and 4
// places, and "zero" and "positive" are judged on the 4-place rounding. Messages go through
// MostraMensagem/PerguntaComBotoes, so a test answers them through their seam.
//
//     TRegrasItemCompra r;
//     r.Itens = dm->qr_Produto; r.Cabecalho = dm->qrDin_Compra; r.Conexao = dm->Conexao();
//     r.CreditaPISCOFINS = true;
//     r.CalculaIPIItem("IPIITE");
#include <QString>
#include <QStringList>
#include <functional>

class TZConnection;
class TZQuery;

class TRegrasItemCompra {
public:
    // Datasets: the product items (current row = the item), the service items, the
    // purchase header, the ICMS-kind list (qrDominio, read by AplicaSituacaoICMS from the
    // kind combo) and the connection of the reads and of the product-supplier write.
    TZQuery* Itens = nullptr;
    TZQuery* Servicos = nullptr;
    TZQuery* Cabecalho = nullptr;
    TZQuery* Dominio = nullptr;
    TZConnection* Conexao = nullptr;

    // Window state.
    bool MostraRepasse = false;       // ZV_CFG.MOSTRA_REPASSE: gross and pass-through columns
    bool CompraNova = false;          // a new purchase is being entered
    bool Inclusao = false;            // ModoCompra 'I'
    bool CompraDeNFe = false;         // the purchase comes from a supplier NF-e XML
    bool PostgreSQL = true;           // the session's database kind
    bool VisaoFornecedorTravada = false; // bt_EditarNFE visible: the supplier view is the document's
    bool FornecedorSimples = false;   // qrCliente.SIMPLE
    bool CreditaPISCOFINS = false;    // the branch takes PIS/COFINS credit
    bool LucroPresumido = false;      // the branch's TIPLUC is 'P'
    bool PISSemICMS = false;          // ZV_FUN holds 'PIS_S_ICMS'
    QString FilialFornecedor, CodigoFornecedor; // the supplier's FILPAR, CODPAR
    QString RepasseFornecedor;        // TV_FOR.REPASE: "0" none, "1" on the gross, "2" on the item
    QString UFFilial;                 // state of the logged branch
    QString Filial;                   // the logged branch (FilialAtual)
    QStringList LinhasXML;            // lines of the loaded NF-e XML
    double PercentualRepasse = 0;     // TD_EST.PERREP of the note's state
    double DivisorQtdCom = 1, DivisorQtdMov = 1;
    // Texts of the percentage edits dbPERDES_BRU and dbPERDES_TOT (the chained form).
    QString TextoPercentualBruto, TextoPercentualItem;

    // What other parts of the register do (unset: nothing): the totals of the items, the
    // freight apportionment to the items, the focus back to the retained-value edit.
    std::function<void()> SomaTotaisItens;
    std::function<void()> RateiaFrete;
    std::function<void()> FocaValorRetido;

    // ---- values
    // False (nothing written) when the gross percentage is -100, after the message.
    bool CalculaValorBruto();
    void CalculaPercentualBruto();
    void CalculaValorMovimento();
    void CalculaDescontoTotal();
    // campo "PERDES_BRU" or "PERDES_TOT"; the expression is the matching text above. False
    // when nothing was computed (a rejected character, a term that does not convert, a zero
    // base).
    bool CalculaDescontoComposto(const QString& campo);
    void AplicaRepasse();
    bool ObtemRepasseFornecedorProduto();
    // The state's pass-through percentage (DBComboUFNOTAExit).
    void LePercentualRepasse(const QString& uf);
    double RateiaValorItem(TZQuery* itens, bool rateia, double valor);
    bool VendaVeiculoConsumidorFinal() const;

    // ---- ICMS setters (company column always; supplier column with `ambas` when writable)
    void DefineBaseICMS(TZQuery* ds, bool ambas, bool recalcula, double valor);
    void DefineAliquotaICMS(TZQuery* ds, bool ambas, double valor);
    // REDITE is written whatever its read-only state; each reduction whose CST is "60" is
    // then locked, the other unlocked.
    void DefineReducaoICMS(TZQuery* ds, bool ambas, double valor);
    void DefineValorICMS(TZQuery* ds, bool ambas, double valor);
    void DefineIsentasICMS(TZQuery* ds, bool ambas, double valor);
    void DefineOutrasICMS(TZQuery* ds, bool ambas, double valor);
    void DefineAliquotaICMSVenda(TZQuery* ds, bool ambas, double valor);
    void DefineBaseST(TZQuery* ds, bool ambas, double valor);
    void DefineValorST(TZQuery* ds, bool ambas, double valor);
    void DefineReducaoST(TZQuery* ds, bool ambas, double valor);

    // ---- ICMS
    void AlteraCST(TZQuery* ds, bool recalcula, const QString& cst);
    void AplicaSituacaoICMS(TZQuery* ds, bool doComboTipo);
    void CalculaICMSItem();
    void AplicaReducaoBaseICMS(TZQuery* ds);
    // ICMS kind typed by hand only for CST 90; the close-up keeps the snapshot amounts.
    bool TipoICMSSomenteLeitura() const;
    void TipoICMSEscolhido();
    void TipoICMSSaida(const QString& texto);
    // Origin chosen: CODORI and DESORI; CODFCI writable only for origins 3, 5 and 8.
    void DefineOrigem(const QVariant& codint, const QVariant& desori);
    // The item's rates into ZV_PXF (bound values); the rows changed.
    int AtualizaImpostosFornecedorProduto();

    // ---- IPI, PIS and COFINS
    // The branch's regime into CreditaPISCOFINS and LucroPresumido; with copiaCabecalho the
    // header's COMCOF and COMPIS also take the branch's rates (that write puts the header
    // into edit, so a window only reading the regime passes false).
    void ConfiguraPISCOFINSFilial(bool copiaCabecalho = true);
    void CalculaIPIItem(const QString& campo);
    void CalculaPISCOFINS(TZQuery* ds);
    void DefineBaseISS(TZQuery* ds, bool recalcula, double valor);

    // ---- tax substitution
    double ObtemMVAProduto();
    void RecalculaSubstituicao(bool totais, bool ajusta, bool pergunta, bool buscaMVA);
    void LimpaRetencaoItem(bool retido);
    void CalculaRetencaoST(bool porBotao);
    void VerificaValorRetido();

    // The nine PIS/COFINS columns the item grids show while the branch takes credit.
    static QStringList ColunasPISCOFINS();
    // ICMTIP and its description of a CST or CSOSN; false for a code outside the table.
    static bool TipoICMSDoCST(const QString& cst, QString& icmtip, QString& desdom);
    // A term of the chained form ("+10", "-2,5") as a number; EConvertError otherwise.
    static double ConverteTermo(const QString& termo);

private:
    void DefinePar(TZQuery* ds, const char* empresa, const char* fornecedor, bool ambas, double valor);
    void EscreveVisao(TZQuery* ds, const QString& coluna, bool empresa, const QVariant& valor);
    double Cab(const char* campo) const;
    void DefineCab(const char* campo, const QVariant& valor);
    bool AjustaVisao(TZQuery* ds, bool empresa);
};

// A rate of the tax tables, kept as text ("18%", "12", "7,5 %"): its number (0 when null).
double TaxaTabela(TZQuery* q, const char* campo);
