#pragma once
// The data module of the budget (DAV) search (TfrmAchaOrd) and the rules of its SQL.
//
// qrDin_Pes is the result, rebuilt on every search and left open for the caller, who reads
// CODFIL and NUMPED of its current row and closes it. qr_Item lists the items of the current
// document, qrBusGrade shows the product of the product filter, qr_Aprovacao the approval
// reasons of an approval (TD_APR) and qr_Cfg whether budgets carry vehicle plates.
//
// Every value typed by a person reaches the SQL as a bound parameter.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a budget search as the dialog holds them.
struct TFiltroOrcamento {
    QString numRes;  // reserve number; applies when not blank
    bool filial = false;
    QString codFil;
    QString numBlo;  // block number; applies when not blank and then overrides the period
    QDate de, ate;   // null when empty
    bool vendedor = false;
    QString vendedorChave;  // FILUSU followed by CODUSU
    bool cliente = false;
    QString filCli, codCli;
    bool tarefas = false;
    int tipoTarefa = -1;  // 0 "Possui Tarefas", 1 "Não Possui Tarefas"
    QString situacaoTarefa;
    bool tipo = false;
    QString tipoPedido;  // 'O', 'S' or 'P'
    bool aprovacao = false;
    QString aprova;  // 'A', 'R' or 'E'
    bool tipoEntrega = false;
    QVariant motivo;  // CODTAB of the chosen reason (null: none or not shown)
    bool aprCli = false;
    QString aprCliValor;
    QString placas, km;
    bool situacao = false;
    QString situacaoValor;
    bool produto = false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    bool situacaoItem = false;
    bool excetoSituacao = false;
    QString situacaoItemValor;
    bool centro = false;
    QVariant centroValor;
};

// The period condition applies: both dates filled and no block number.
bool PeriodoOrcamentoAtivo(const TFiltroOrcamento& f);
// At least one of the conditions that count applies.
bool TemCondicaoOrcamento(const TFiltroOrcamento& f);
// The search statement, clause by clause (values bound).
void MontaSqlOrcamentos(TSqlAdd& sql, const TFiltroOrcamento& f);

class TdmAchaOrd : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaOrd(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaOrd() override;

    TZQuery* qrDin_Pes;
    TZQuery* qr_Item;
    TZQuery* qrBusGrade;
    TZQuery* qr_Aprovacao;
    TZQuery* qr_Cfg;
    TZQuery* qr_Cliente;

    void MontaPesquisa(const TFiltroOrcamento& f);
    void AbreItens(const QString& codfil, const QString& numped, const QString& tipped);
    // The reasons of an approval ('A' or 'R'); an empty letter closes them.
    void AbreAprovacao(const QString& aprova);
    // ZV_CFG.USA_PLACA_ORCAMENTO is not 'F'.
    bool UsaPlaca();
    void AbreGrade(const QString& refpro);
    // The names of a partner (empty when there is none).
    QStringList NomesCliente(const QString& filcli, const QString& codcli);
};

extern TdmAchaOrd* dmAchaOrd;
TdmAchaOrd* CriaDmAchaOrd();
