#pragma once
// TdmConfigCobEsc: the data of "Configurações para Cobrança Escritural" (TfrmConfigCobEsc),
// the per-bank translation of the program's collection codes. Created once at start-up
// (global dmConfigCobEsc, reached through CriaDmConfigCobEsc()); its queries take the
// connection when they open.
//
// The five grid datasets give one row per domain row (TD_CCB, TD_ECB, TD_REM, TD_RET, TD_MOE)
// left-joined to the chosen bank's row of the per-bank table (ZV_CCB, ZV_ECB, ZV_REM, ZV_RET,
// ZV_MOE). They keep cached updates that are never applied as such: GravaTabela writes the
// changed and added rows itself. Rule the save relies on: a column whose name has exactly six
// characters is a column of the per-bank table; the longer ones (DTIPCCB, DDESCCB, DESINS1 ...)
// are shown only.
//
//   DimCarteira, DimEspecie, DimRemessa, DimRetorno, DimMoeda   the five grids;
//   DimInstr1, DimInstr2   the collection instructions (TD_INS) of the Remessa grid;
//   ECBVenda, CCBVenda     all species and portfolios (the sale's, in the Remessa grid);
//   CarteirasBanco         the bank's own portfolio list (ZV_CRB of the bank);
//   DimGrava               scratch query for the statements of the save.
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

class TdmConfigCobEsc : public QObject {
    Q_OBJECT
public:
    explicit TdmConfigCobEsc(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmConfigCobEsc() override;

    TZQuery *DimCarteira, *DimEspecie, *DimRemessa, *DimRetorno, *DimMoeda;
    TZQuery *DimInstr1, *DimInstr2, *ECBVenda, *CCBVenda, *CarteirasBanco, *DimGrava;

    TZConnection* Conexao() const;

    // The five grid datasets with their tags ("CCB", "ECB", "REM", "RET", "MOE"), in saving order.
    QList<TZQuery*> Grades() const;
    static QStringList Tags();

    // Loads the bank: closes everything, opens the lookups and the portfolio grid; when the
    // portfolio domain is empty the grid is closed again and false is returned. Otherwise
    // the bank's portfolio list and the other four grids are opened and true is returned.
    bool CarregaBanco(const QString& banco);
    void FechaTudo();
    // True when a grid has cached changes or a row in edit.
    bool TemAlteracoes() const;
    // Posts the rows in edit, then writes the five grids in one transaction (GravaTabela per
    // grid); any error rolls every grid back and reaches the caller.
    void Grava();
    // Writes the changed and added rows of one grid: a count, then an update or an insert of
    // the six-character columns (values bound; an empty text is NULL).
    void GravaTabela(TZQuery* grade, const QString& tag);

    // The default buttons: for every row whose program code is in the list the bank's code
    // takes that same number (and, for species, the abbreviation given with it).
    void PadraoEspecie();
    void PadraoRemessa();
    void PadraoRetorno();
    // Remittance lookups: the description column of instruction 1 or 2, the sale's portfolio
    // or species changed: the code column takes the code of that description (null when empty).
    void AtualizaCodigoRemessa(const QString& campoDescricao);

private:
    void PadraoCodigos(TZQuery* grade, const QString& campoCodigo, const QString& campoBanco,
                       const QList<int>& codigos, const QStringList& siglas = {});
    TZConnection* m_conexao;
};

extern TdmConfigCobEsc* dmConfigCobEsc;
TdmConfigCobEsc* CriaDmConfigCobEsc();

// The species codes of the CNAB 240 layout with their abbreviations (the Espécie default).
struct TEspeciePadrao {
    int codigo;
    const char* sigla;
};
const QList<TEspeciePadrao>& EspeciesPadraoCobEsc();
