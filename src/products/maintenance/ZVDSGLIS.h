#pragma once
// TdmSgLis: the data of the gift-list register "Sugestões de Lista de Presentes" (window
// TfrmSgLis, ZVFSGLIS.h). Created once at start-up (global dmSgLis, reached through
// CriaDmSgLis()); the queries run on the session's central connection, taken when they open,
// which also holds the transaction of the save.
//
//   qr_SgLis      the list's header: CODFIL, SEQUEN, DATINC, ATU_EM, DESLPR, SIGNAT of ZV_SLI
//                 for the parameters CODFIL and SEQUEN. Cached updates through up_SgLis.
//   qr_IItem      its items (ZV_ISL) with the grade item's REFPRO, DESMAT, ESPMAT, ITEDIV,
//                 ITESUB, NOMDIV, NOMSUB (read-only but for the reference), in item order. Cached
//                 updates through upItem. A row left without a reference is dropped instead of
//                 posted.
//   qr_Referencia one grade item by reference from TV_IPR_FAST.
//
// The list's number comes from the code table (table code "SLI"), written right-aligned with
// blanks to 10. Items are numbered from the highest number stored for the list when it was
// opened. Typed values reach every statement as bound parameters.
#include "ZVUZelvarObject.h"

#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// A list number as stored: trimmed and right-aligned with blanks to 10.
QString NumeroListaPresentes(const QString& numero);

class TdmSgLis : public QObject {
    Q_OBJECT
public:
    explicit TdmSgLis(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmSgLis() override;
    TZConnection* Conexao() const;

    TZQuery* qr_SgLis;
    TZELVARUpdateSQL* up_SgLis;
    TZQuery* qr_IItem;
    TZELVARUpdateSQL* upItem;
    TZQuery* qr_Referencia;

    // Header and items (re)opened for the key (empty for a key that has no list).
    void AbreLista(const QString& filial, const QString& numero);
    // A new header row of the branch with the next "SLI" code (its message shown when the code
    // table fails: the number is then below 1 and no row is left in insert); SIGNAT 1.
    double NovaLista(const QString& filial);
    // The highest item number stored for the list, 0 when it has none.
    int MaiorItem(const QString& filial, const QString& numero);
    // The numbers of the items added: started from MaiorItem when a list is opened.
    TSequence ContadorItens;
    // The grade item of a reference (TV_IPR_FAST): false when none has it.
    struct TItemGrade {
        QString filmat, codmat;
        int codcor = 0, codtam = 0;
        QVariant desmat, espmat, nomdiv, nomsub;
    };
    bool LeReferencia(const QString& referencia, TItemGrade& item);
    // The current item row gets the grade item (and, when it has no key yet, the header's key
    // and the next item number).
    void PreencheItem(const TItemGrade& item);
    // Rows of the items holding the reference (compared trimmed).
    int ContaReferencia(const QString& referencia) const;
    // Header and items posted and written in one transaction (its own unless the connection
    // is in one), the header first. On failure it is rolled back, every change stays pending
    // and the error reaches the caller.
    void GravaLista();
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmSgLis* dmSgLis;
TdmSgLis* CriaDmSgLis();
