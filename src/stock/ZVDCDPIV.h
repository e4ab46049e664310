#pragma once
// TdmProdIndisp: the data of the rules of products unavailable for sale (TfrmProdIndisp).
//
//   qrRegras   every rule of ZV_PIV, whatever its branch, with the class names CLASS1 to
//              CLASS4 (outer joins with TD_CL1 to TD_CL4); the codes CODCL1 to CODCL4 are
//              held as texts (the list editors' codes), empty for an open class. Cached:
//              changes stay here until Grava writes them in one transaction.
//   qrConfig   the captions of the four product classes (ZV_CFG.CLASS1 to CLASS4).
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmProdIndisp : public QObject {
    Q_OBJECT
public:
    explicit TdmProdIndisp(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmProdIndisp() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrRegras, *qrConfig;
    TZELVARUpdateSQL* updRegras;

    // (Re)reads the rules, throwing away what is pending.
    void AbreRegras();
    // The configured captions of classes 1 to 4 (empty where none is configured).
    QStringList TitulosClasses();
    // Writes the pending rules in one transaction of its own (or the caller's); the cache
    // is marked applied only after the commit. Errors reach the caller, rolled back.
    void Grava();

private:
    TZConnection* m_conexao;
};
