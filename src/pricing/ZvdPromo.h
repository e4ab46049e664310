#pragma once
// TdmPromocoes: the promotions (ZV_CPM) as the promotions window edits them, and the lists
// its editors and filters offer. Created once at start-up (global dmPromocoes, reached
// through CriaDmPromocoes(), which makes it when start-up has not); every dataset uses the
// session's connection, taken when a query opens.
//   quPromocoes   the working rows: every ZV_CPM column plus the window's own (VIRTUAL,
//                 NOVO, PLANO_ATIVO, NRLINHA, REFPRO, DESPRE, PRECOV, PERCDE, APEPGT,
//                 APEUSU, the lot's supplier...); cached updates through UpdatePromocoes;
//                 its text is set before every opening (Pesquisa, AbreVazio).
//   UpdatePromocoes  update of the 14 data columns, insert of all 16, delete, by FILCPM +
//                 SEQUEN as read; the insert sends SEQUEN as the row holds it (usually
//                 empty) and the database numbers every inserted row.
//   quProduto     a grade item of TV_IPR by reference (:REFPRO).
//   quPlanoPgto   the plans of the editors: plans valid now (VIRTUAL 'F') and plans out of
//                 validity that some promotion uses (VIRTUAL 'T', always " --> Desativado").
//   quTabelaPreco the tables of the grid's table editor, "<<TODOS>>" among them.
//   quPreencheTabelaPreco / quValidaTabelaPreco  a grade item's price row by table, by key.
//   qrTabPre      every price row of a grade item in an active table.
//   qr_CFG        the class captions and their lengths; qr_Marca a producer's name;
//   qr_auxTabpre  the table list of the search filter; qr_UsuarioLancou the users;
//   qrPro, qrRef  the grade items of a base reference.
// The generation dialog appends rows to quPromocoes and never saves them: the promotions
// window's save does.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

class TSequence;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// ------------------------------------------------------------------ rules

// The discount a promotional price stands for on the normal price, in percent, unrounded:
// 0 when the normal price is 0, when it is not above the promotional price, or when the
// promotional price is 0.
double PercentualDescontoPromocao(double precoNormal, double precoPromocao);
// The promotional price a discount gives: normal − discount / 100 × normal, unrounded.
double PrecoPromocaoPorDesconto(double precoNormal, double percentualDesconto);
// 01/01/1900: both dates of a removed promotion.
QDate DataPromocaoRemovida();
// True when the last day (a date or date-time; null is not) is the removal date.
bool PromocaoRemovida(const QVariant& datval);

// The search's filters as the window holds them; typed texts in upper case as typed.
struct TFiltroPromocoes {
    bool porReferencia = false;
    QString referencia;
    QString nomeInicia, nomeContem;
    QString marcaInicia, marcaContem;
    bool departamento = false;
    QString codigoDepartamento;
    std::array<bool, 4> classe{};
    std::array<QString, 4> codigoClasse;
    bool produtor = false;
    QString filialProdutor, codigoProdutor;
    bool porRefBas = false;
    QString refBas;
    // Division and subdivision: the text, and whether it is the exact item ("Somente").
    QString divisao, subdivisao;
    bool divisaoSomente = false, subdivisaoSomente = false;
    // Validity: the date filter's conditions, already built from code (no typed text).
    QStringList condicoesValidade;
    bool usuario = false;
    QString apelidoUsuario;
    bool umPlano = false;
    QString plano;
    bool variosPlanos = false;
    QStringList planos;
    bool tabela = false;
    QString filialTabela;
    int codigoTabela = -1;
    bool filial = false;
    QString codigoFilial;
    bool semFilial = false;
    // 0 "Descrição", 1 "Referência".
    int ordem = 0;
};

// What the search's checks answer, in their order.
enum class TVerificacaoPromocoes {
    Pesquisa,         // go on
    SemReferencia,    // reference ticked and empty
    SemRefBas,        // base reference ticked and empty
    SemFilial,        // branch ticked, none chosen
    SemFiltro,        // no filter holds a value
    Demorada,         // to be confirmed: the name's start is shorter than 3 characters
};
TVerificacaoPromocoes VerificaFiltroPromocoes(const TFiltroPromocoes& f);
bool FiltroPromocoesPreenchido(const TFiltroPromocoes& f);

class TdmPromocoes : public QObject {
    Q_OBJECT
public:
    explicit TdmPromocoes(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPromocoes() override;

    TZConnection* Conexao() const;

    TZQuery* quPromocoes;
    TZELVARUpdateSQL* UpdatePromocoes;
    TZQuery *quProduto, *quPlanoPgto, *quTabelaPreco, *quPreencheTabelaPreco, *quValidaTabelaPreco, *qrTabPre;
    TZQuery *qr_CFG, *qr_Marca, *qr_auxTabpre, *qr_UsuarioLancou, *qrPro, *qrRef;

    // The window's item counter, which numbers new rows at post (NRLINHA); none: not numbered.
    TSequence* ContadorItens = nullptr;

    // Opens quPromocoes with no rows ("WHERE 1 <> 1"), ready for new ones: the "Novo" of
    // the window, and what the generation dialog's tests start from.
    void AbreVazio();
    // Builds the search's statement from the filters (typed values bound) and opens it.
    void Pesquisa(const TFiltroPromocoes& f);
    // The statement of the search or of "Novo", as text (for tests and logs).
    void MontaPesquisa(const TFiltroPromocoes& f);
    void MontaVazio();

    // The removal filter: rows whose last day is 01/01/1900 are hidden.
    void AnexaFiltroRemovidos();
    void DesanexaFiltroRemovidos();

    // qr_CFG: the class captions ("nª Classe" when not configured).
    void AbreConfiguracao();
    bool ClasseConfigurada(int n) const;
    QString Classe(int n) const;
    QString NomeProdutor(const QString& filial, const QString& codigo);
    // The lists of the editors and filters, opened again.
    void AbreListas();
    void FechaTudo();

    // Rows (or pending changes) not yet saved.
    bool AlteracoesPendentes() const;

    // ------------------------------------------------ the current row (ZvdPromoItem.cpp)
    // The grade item of a reference in TV_IPR (quProduto, bound): false when unknown. The map
    // holds DESMAT, ESPMAT, FILMAT, CODMAT, CODCOR, CODTAM, ITEDIV, ITESUB, PRECOV, REFBAS, USALOT.
    bool ExisteProduto(const QString& refpro, QVariantMap* item = nullptr);
    // The current row's price row in the table (branch code, table code): TPRFIL, TPRCOD,
    // FILPRE and SEQPRE (empty when the item has no price row there) and, when that row's
    // price is above 0, PRECOV. The row must be in edit or insert.
    void PreencheTabelaPreco(const QString& filial, const QVariant& codigo);
    // Whether the current row's price row FILPRE + SEQPRE exists for its grade item. When not,
    // SEQPRE and DESPRE are cleared and a row left with REFPRO, DESPRE, APEPGT, PRECOP and
    // DATVAL all empty is deleted.
    bool ValidaTabelaPreco();

    // ------------------------------------------------ the save (ZvdPromoGrava.cpp)
    // The data steps of the window's save (TfrmPromocoes::Grava), in their order; the window
    // renumbers the rows between them and shows what they answer.
    //
    // A removed row (both dates 01/01/1900) that was read with a table and now names
    // "<<TODOS>>" gets back the table and price row it was read with (TPRFIL, TPRCOD, FILPRE,
    // SEQPRE), so it is written as the removal of that promotion.
    void RestauraRemovidosTodos();
    // Every visible "<<TODOS>>" row gives one appended row per price row of its grade item in
    // an active table (qrTabPre), a copy of it with that table's name and price row; a table
    // the set already has for the same grade item and plan (APEPGT) is passed over.
    void ExpandeTodos();
    // Deletes the visible "<<TODOS>>" rows: a stored one becomes a pending delete.
    void ExcluiTodos();
    // The checks of every visible row, in grid order (MensagensVerificacao), with the price row
    // looked up again (ValidaTabelaPreco); empty when every row passes. `hoje`: the
    // workstation's date.
    QString VerificaPromocoes(const QDate& hoje);
    // Writes the pending rows, removed ones included, in one transaction of the connection:
    // new rows get FILCPM = FilialAtual, changed rows whose table, plan, price, quantities or
    // last day changed get the current user (FILUSU, CODUSU); then, row by row, the update,
    // insert or delete of UpdatePromocoes. An update runs under a savepoint and only while the
    // stored row still holds what was read: one that fails (another user changed or removed
    // the promotion, a constraint...) is passed over and its text returned; the others are
    // committed. A failing insert or delete rolls the whole save back and is raised, the
    // changes left pending.
    QStringList GravaPromocoes();

    // One visible row as the save's checks see it.
    struct TItemVerificacao {
        int numero = 0;                          // NRLINHA
        QString chave;                           // FILPRE, SEQPRE, FILPGT, CODPGT, DATINI, DATVAL, FILPRO, FILLOT, SEQLOT
        bool temTabela = false;                  // FILPRE given
        bool tabelaValida = true;                // its price row exists for the grade item
        QDate inicio, validade;                  // DATINI, DATVAL (null when empty)
        bool planoListadoDesativado = false;     // VIRPLA 'T'
        bool planoDesativado = false;            // PLANO_ATIVO 'F'
        bool tabelaListadaDesativada = false;    // VIRPRE 'T'
        QVariant preco, disponivel, minimo;      // PRECOP, QTDCPM, QTDMIN (null when empty)
    };
    // The checks' messages for the rows in order, each preceded by line feed and carriage
    // return and the first two characters of the whole removed; empty when all pass. A key
    // met again names the row where it was first met.
    static QString MensagensVerificacao(const QList<TItemVerificacao>& itens, const QDate& hoje);

private:
    void CriaPromocoes();
    void CriaListas();
    void CriaConsultasItem();
    void NovoRegistro(TZQuery& q);
    void AntesDeGravar(TZQuery& q);
    TZConnection* m_conexao;
};

extern TdmPromocoes* dmPromocoes;
TdmPromocoes* CriaDmPromocoes();
