#pragma once
// TdmServicosAdicionais: the data of the additional services register ("Cadastro de
// Serviços Adicionais"), on the central connection.
//
//   qrDin_ServicosAdicionais  the grid's rows (ZV_SAD with the grade item's REFPRO, DESMAT,
//                             ESPMAT, ITEDIV, ITESUB of TV_IPR_FAST), rebuilt by each search
//                             (MontaPesquisa); cached, written through up_ServicosAdicionais
//   qr_Produto                DESMAT and ESPMAT of TV_IPR for :REFPRO (the filter's item)
//   qr_Dsad                   DESSAD of TD_SAD for :CODTAB
//   qr_Pesquisa               the duplicate test against the database
//   UsoGeral                  one-off reads (the key and names of a grade item)
//
// SEQUEN, DATINC and ATU_EM are given by the database. Typed values reach the statements as
// parameters.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TFiltroServicosAdicionais {
    bool atualizacao = false;
    QDate atualizacaoDe, atualizacaoAte;
    bool referencia = false;
    QString refpro;
    bool filial = false;
    QString codfil;
    bool tipo = false;
    QVariant codsad;
    bool inclusao = false;
    QDate inclusaoDe, inclusaoAte;
    bool percentual = false;
    QVariant percentualDe, percentualAte; // null when not filled
    bool preco = false;
    QVariant precoDe, precoAte;
    // 0 "Sem Ordenação", 1 "Data de atualização", 2 "Filial + Tipo + Data de Inclusão",
    // 3 "Filial + Tipo + Data de Atualização".
    int ordem = 0;
};

// The grade item of a reference as the row takes it.
struct TItemServico {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    QString desmat, espmat, itediv, itesub;
};

class TdmServicosAdicionais : public QObject {
    Q_OBJECT
public:
    explicit TdmServicosAdicionais(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmServicosAdicionais() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrDin_ServicosAdicionais, *qr_Produto, *qr_Dsad, *qr_Pesquisa, *UsoGeral;
    TZELVARUpdateSQL* up_ServicosAdicionais;

    // Rebuilds the grid's query for the filter (no rows at all with `vazia`) and opens it.
    void MontaPesquisa(const TFiltroServicosAdicionais& filtro, bool vazia = false);
    // Description and ESPMAT text of a reference; false when it does not exist.
    bool LeProduto(const QString& refpro, QString& desmat, QString& espmat);
    QString DescricaoTipo(const QVariant& codsad);
    // The grade item with that REFPRO and its product's names; false when none.
    bool LeItem(const QString& refpro, TItemServico& item);
    // Another active service of the same item and type in the database, leaving out the
    // row itself and the rows being deactivated (keys CODFIL, SEQUEN).
    bool ExisteOutroAtivo(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam,
                          const QVariant& codsad, const QString& codfil, const QString& sequen,
                          const QList<QStringList>& desativados);
    // Deletions first, then inserts and changes, in one transaction; on failure rolled back
    // with every change still pending, and the error reaches the caller.
    void Grava();

private:
    TZConnection* m_conexao;
};

extern TdmServicosAdicionais* dmServicosAdicionais;
TdmServicosAdicionais* CriaDmServicosAdicionais();
