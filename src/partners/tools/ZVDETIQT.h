#pragma once
// TdmImprimeEtiquetas: the data module of the mailing ("Mala Direta"). It owns
//   qrDinEtiqueta      the selection (MontaSqlMalaDireta); its print mark VIRTUAL is the only
//                      field the user changes, kept in the cache and never written (the
//                      update statements are comments);
//   qrFatAberto,       the overdue debts and the returned cheques of the selected partners,
//   qrCheques          the sub-lists of labels and letters;
//   tp_cliente         "select * from tp_cli", opened at each search for its column names;
//   Categ1..3, qrEnd, Regiao, qrCC, qrFid, qrFormato   the window's look-up lists;
//   qrBusca            one partner by FILCLI, CODCLI (the name beside a typed code);
//   qrCorrespondencia  the emission register (ZV_COR), inserts only.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;
struct TCriteriosMalaDireta;

class TdmImprimeEtiquetas : public QObject {
    Q_OBJECT
public:
    explicit TdmImprimeEtiquetas(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmImprimeEtiquetas() override;
    TZConnection* Conexao() const { return m_conexao; }

    TZQuery *qrDinEtiqueta, *qrFatAberto, *qrCheques, *tp_cliente, *Categ1, *Categ2, *Categ3, *qrEnd, *Regiao, *qrCC,
        *qrFid, *qrFormato, *qrBusca, *qrCorrespondencia;

    // The column names of TP_CLI in the table's order (tp_cliente opened and closed).
    QStringList ColunasTpCli();
    // Builds and opens the selection, makes the shown fields read-only, then opens the two
    // details. A statement the database refuses raises its error; nothing stays open then.
    void AbreSelecao(const TCriteriosMalaDireta& criterios);
    void AbreFaturasAbertas(const TCriteriosMalaDireta& criterios);
    void AbreChequesDevolvidos(const TCriteriosMalaDireta& criterios);
    // Closes the selection (marks lost) and the two details.
    void FechaSelecao();
    void AbreListas();
    // The partner's NOMCLI by key (code padded to 6); empty when there is none.
    QString NomeParceiro(const QString& filcli, const QString& codcli);

    // Marks: every row "T", every row "F", or each row inverted.
    void Marca(int modo);
    // Only the marked rows are seen while on.
    void FiltraMarcados(bool filtra);

    // The template file of a format (RB_COR of TD_COR); empty when the format has none.
    QString ArquivoFormato(int codigo);
    // The format code whose title is the text; -1 when none.
    int CodigoFormato(const QString& titulo);

    // Registers one ZV_COR row per marked row that has a partner and an address: the user's
    // branch, TIPCOR "O", the format, DATOPE and DATIMP from the server clock. One
    // transaction: on failure nothing of the run remains and the error is raised. Returns
    // the rows registered.
    int RegistraCorrespondencias(int codigoFormato, const QString& filialUsuario);

private:
    TZQuery* Nova(const char* nome, const QStringList& sql = {});
    TZConnection* m_conexao;
};

extern TdmImprimeEtiquetas* dmImprimeEtiquetas;
TdmImprimeEtiquetas* CriaDmImprimeEtiquetas();
