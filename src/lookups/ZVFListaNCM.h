#pragma once
// "NCM - Nomenclatura Comum do Mercosul": the plain list of the active NCM codes of ZV_NCM
// that answers LocalizaNCM until the NCM register installs its own search. In genre mode it
// lists the two-digit chapters, otherwise every code; the typed code narrows the list to the
// codes it starts; OK (or Enter, or a double click) takes the current row.
//
//     InstalaListaNCM();                 // at start-up, when nothing else answers LocalizaNCM
#include <QDialog>

class QLineEdit;
class TZConnection;
class TZGrade;
class TZQuery;
struct TPedidoPesquisaNCM;

class TfrmListaNCM : public QDialog {
    Q_OBJECT
public:
    TfrmListaNCM(const TPedidoPesquisaNCM& pedido, TZConnection* conexao = nullptr, QWidget* pai = nullptr);
    QLineEdit* edCodigo;
    TZGrade* grNCM;
    TZQuery* qrNCM;
    // Reopens the list on what edCodigo holds.
    void Pesquisa();
    // The code of the current row ("" when none).
    QString CodigoEscolhido() const;

private:
    bool m_genero;
};

void InstalaListaNCM();
