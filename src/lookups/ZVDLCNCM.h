#pragma once
// TdmNCM: the data of the NCM register and picker (TfrmNCM), on the central connection.
//
//   qrNCM       the codes shown in the grid, cached; its text is rebuilt by every search
//               (PesquisaNCM). Besides CODNCM, NOMNCM, NIVNCM, FLGATI and CODEXT it reads
//               NOVO_NCM, 'F' for every stored row; a row added in the window gets 'T' and
//               FLGATI 'T' as it is created.
//   upNCM       its update object: inserts and modifies of the five columns by the old
//               code; there is no delete, the register never removes a code.
//   qrUsoGeral  the look-ups of a single code.
//
// The save walks the rows before anything is written (ConfereGravacao) and then writes
// them in one transaction of its own or the caller's (Grava).
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// A code as ZV_NCM holds it (existe false when there is no row).
struct TNCMConsultado {
    bool existe = false;
    QString nome;
    QString flgati;
};

// What the walk over the rows before a save found: a stop error (nothing is written) or the
// collected lines of duplicate codes.
struct TConferenciaGravacaoNCM {
    QString erro;
    QString repetidos;
};

class TdmNCM : public QObject {
    Q_OBJECT
public:
    explicit TdmNCM(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmNCM() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrNCM, *qrUsoGeral;
    TZELVARUpdateSQL* upNCM;

    // The select list of a search: NOVO_NCM and the five columns, each after the alias and a
    // full stop when the alias is not blank, one a line.
    static QString MontaCamposNCM(const QString& alias);
    // Reopens qrNCM on the codes that begin with the prefix (bound), in text order of the
    // code; without the deactivated ones unless asked.
    void PesquisaNCM(const QString& prefixo, bool exibeDesativados);
    // Whether ZV_NCM has a row with exactly this code.
    bool ExisteNCM(const QString& codigo);
    // The row of a code, read through qrUsoGeral (bound).
    TNCMConsultado ConsultaNCM(const QString& codigo);
    // Visits every row of qrNCM from the first: an added row gets its level and is checked
    // against the table and the other added rows; a row without code or name stops the walk.
    TConferenciaGravacaoNCM ConfereGravacao();
    // Writes the pending rows (upNCM) in one transaction; marked applied after the commit.
    // A failure rolls back and leaves them pending; the error reaches the caller.
    void Grava();
    // Drops what is pending and closes qrNCM.
    void FechaNCM();

private:
    TZConnection* m_conexao;
};
