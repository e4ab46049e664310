#pragma once
// TdmTituloAReceber: the data of the free-title register (TfrmTituloAReceber, ZVFCDTIR.h).
//
// A free title is a sale row of ZV_VEN (TITAVU 'T', NUMECF "000", TIPNOT 'F') with its sales
// instalments in ZV_REC. The datasets:
//   qrDin_Fatura  the title, built at each opening (AbreTitulo); cached, UpdateFatura writes
//                 the columns the register keeps (never a delete);
//   PagVenda      its instalments with NUMERO, SITUACAO, VLRPAR_PAGO (the value shown and
//                 typed) and OLD_VLRPAR; cached, upPagVenda inserts, modifies and deletes;
//   qr_SitVen     whether every instalment is still open (Editavel);
//   contas        accounts of the title (TIPCTA 'G', USOCTA 'O'), CHAVE and TITCTA;
//   contas_pag    accounts expected for the receipt (TIPCTA 'N', USOCTA 'O', 'B' or 'P'), CHAVE_PAG;
//   qrdimPlanos   payment plans (only APLICA '3' for a new title);
//   qrCliente, qrFil, qrEnd  the partner, the branch with its town, the partner's addresses.
//
// GravaNovo and GravaExistente write in one transaction (TTransacaoEscopo on the connection);
// the caches are marked applied only after the commit, so a failed save leaves what the user
// typed pending and the title in edit.
#include <QDateTime>
#include <QObject>
#include <QString>

class Currency;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The key a title is opened by (the register's criteria).
struct TChaveTituloAReceber {
    QString codfil, filcli, codcli, codser, numnot, codavu, tipnot = QStringLiteral("F");
};

// The fixed values of a title that come from the window (PreencheCamposTitulo).
struct TCamposTituloAReceber {
    QString codavu, codfil, codser, numnot;
    int flgtip = 0;
    QString filialUsuario, codigoUsuario;
};

class TdmTituloAReceber : public QObject {
    Q_OBJECT
public:
    explicit TdmTituloAReceber(QObject* owner = nullptr, TZConnection* geral = nullptr);
    ~TdmTituloAReceber() override;

    TZConnection* Conexao() const;

    TZQuery *qrDin_Fatura, *PagVenda, *qr_SitVen, *contas, *contas_pag, *qrdimPlanos, *qrCliente, *qrFil, *qrEnd;
    // The clash check of the document number: a free title of the branch and series with it.
    TZQuery* qrNumero;
    TZELVARUpdateSQL *UpdateFatura, *upPagVenda;

    void AbreTitulo(const TChaveTituloAReceber& chave);
    void AbreParcelas(const QString& codfil, const QString& sequen);
    // 'T' when no instalment of the title is in a state other than open.
    bool Editavel(const QString& codfil, const QString& sequen);
    void CarregaPlanos(bool soAvulsos);
    void AbreContas();
    void AbreCliente(const QString& filcli, const QString& codcli);
    void AbreFilial(const QString& codfil);
    void AbreEnderecos(const QString& filcli, const QString& codcli);

    // The next document number of the series' free titles, committed at once (used up even
    // when the title is abandoned); below 1 when none could be drawn (the failure is told).
    double ProximoNumero(const QString& filial, const QString& serie);
    // The first column of the first row of a statement written by code ('' when none).
    QString ConsultaValor(const QString& sql);
    // The fixed columns of the title being edited, in the register's order.
    void PreencheCamposTitulo(const TCamposTituloAReceber& c);
    // The main instalment (" 0") of an instalment moves by the difference.
    void AjustaParcelaPrincipal(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar,
                                Currency diferenca);

    // A new title: sequence from sqven, fixed columns, insert, instalments (SIGNAT as
    // AtualizaSignat advances 0), commit.
    void GravaNovo(const TCamposTituloAReceber& c);
    // A saved title: instalments written once, then one TL_FIN row per instalment, the
    // title, the main-instalment adjustments of a changed net value, commit.
    void GravaExistente(const TCamposTituloAReceber& c);

    // Drops what the register left unsaved and closes the title and its instalments.
    void DescartaPendencias();

private:
    TZQuery* Cria(const char* nome, bool cache = false);
    void PreparaParcelas(bool novo, const QString& codfil, const QString& sequen, const QDateTime& agora,
                         const QString& filusu, const QString& codusu);
    void GravaLogFinanceiro();
    void AjustaPrincipais();
    void AplicaApos();
    TZConnection* m_conexao;
};

extern TdmTituloAReceber* dmTituloAReceber;
TdmTituloAReceber* CriaDmTituloAReceber();
