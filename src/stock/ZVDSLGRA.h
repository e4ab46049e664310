#pragma once
// TdmSaldoGrade: the data of the balance by grade (TfrmSaldoGrade).
//   qrProduto    the product (ZV_PRO) by its base reference or its key, with its class
//                and department names;
//   qrSubdivisao the subdivision items of a grade (TD_GRA, ZV_SUB, TD_SUB.CODSAL), in
//                ORDSUB, NOMEXT order;
//   qrPesquisa   the balance matrix (ZVUSLGRA.h);
//   qrConfig     the class captions and the default retail table (PREVAR).
#include "ZVUSLGRA.h"

#include <QObject>
#include <QStringList>

class TZConnection;
class TZQuery;

class TdmSaldoGrade : public QObject {
    Q_OBJECT
public:
    explicit TdmSaldoGrade(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmSaldoGrade() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrProduto, *qrSubdivisao, *qrPesquisa, *qrConfig;

    // Opens qrProduto for the base reference, or for the key when the reference is empty;
    // true when a product was read.
    bool AbreProduto(const QString& refbas, const QString& filmat = QString(), const QString& codmat = QString());
    // The items of the grade's subdivision, in order.
    QVector<TItemSubdivisao> ItensGrade(int grade);
    // Opens qrPesquisa with the matrix.
    void AbrePesquisa(const TParametrosSaldoGrade& p, const QVector<TItemSubdivisao>& itens);
    // CLASS1..CLASS4 captions and PREVAR.
    QStringList Classes();
    QString TabelaPadrao();
    void FechaTudo();

private:
    TZConnection* m_conexao;
};
