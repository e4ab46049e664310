#pragma once
// TdmPreDif: the data of the customer special prices ("Preço Diferenciado").
//
//   qr_predif   the conditions (ZV_PREXDIF) with the customer's name NOMCLI, the grade
//               item's REFPRO, the product's DESMAT, the nicknames of the registering, the
//               follow-up and the last changing user (APEREG, APEACP, APEATU) and the empty
//               EXPAND column; rebuilt by each search, cached, written through up_predif
//   qr_ipredif  the branch rows (ZV_IPREXDIF) of every condition found; cached, written
//               through up_ipredif
//   UsoGeral    one-off reads (next number, users, names)
//
// Both searches share the filter's conditions; typed values go in as parameters. A change
// stamps ATU_EM with the server's time, as the insert stamps DATREG and ATU_EM.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
class TSqlAdd;

struct TFiltroPreDif {
    bool produto = false;
    QString filmat, codmat;
    bool cliente = false;
    QString filcli, codcli;
    bool desconto = false;
    QVariant descontoDe, descontoAte;
    bool quantidade = false;
    QVariant quantidadeDe, quantidadeAte;
    // Conditions whose validity overlaps the range.
    bool vigencia = false;
    QDate vigenciaDe, vigenciaAte;
    bool periodo = false;
    QVariant periodoDe, periodoAte;
    // 0 all, 1 active, 2 deactivated.
    int situacao = 0;
    bool usuarioAlteracao = false;
    QString codigoAlteracao;
    bool dataAlteracao = false;
    QDate alteracaoDe, alteracaoAte;
    bool usuarioRegistro = false;
    QString codigoRegistro;
    bool dataRegistro = false;
    QDate registroDe, registroAte;
    bool ultimoAcompanhamento = false;
    QDate ultimoDe, ultimoAte;
    bool usuarioAcompanhamento = false;
    QString codigoAcompanhamento;
    bool diasAcompanhamento = false;
    QVariant diasDe, diasAte;
};

class TdmPreDif : public QObject {
    Q_OBJECT
public:
    explicit TdmPreDif(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPreDif() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qr_predif, *qr_ipredif, *UsoGeral;
    TZELVARUpdateSQL *up_predif, *up_ipredif;

    // Both queries rebuilt for the filter and opened.
    void Pesquisa(const TFiltroPreDif& filtro);
    // PROXIMOCODIGO('ZV_PREXDIF', branch).
    qint64 ProximaSequencia(const QString& codfil);
    QString ApelidoUsuario(const QString& filusu, const QString& codusu);
    // The user (FILUSU, CODUSU) of a nickname; false when none.
    bool UsuarioDoApelido(const QString& apelido, QString& filusu, QString& codusu);
    QString NomeCliente(const QString& filcli, const QString& codcli);
    QString DescricaoProduto(const QString& filmat, const QString& codmat);
    // The grade item of a reference and its product's description; false when none.
    bool LeItem(const QString& refpro, QString& filmat, QString& codmat, int& codcor, int& codtam, QString& desmat);
    // In one transaction: the branch rows deleted, the conditions (all changes), then the
    // branch rows inserted and changed; committed, then both caches marked as applied. On
    // failure everything is rolled back, the changes stay pending and the error reaches the
    // caller.
    void Grava();

private:
    void Condicoes(TSqlAdd& sql, const TFiltroPreDif& f);
    TZConnection* m_conexao;
};

extern TdmPreDif* dmPreDif;
TdmPreDif* CriaDmPreDif();
