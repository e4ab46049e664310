#pragma once
// TfrmItemCompraxLote: "Item de Compra x Lote", the lots of the individual-lot items of a
// purchase (products with USALOT and LOTONL "T": one lot per unit), over the register data
// module's qrItemxLote.
//
//     if (!lotes->MostraLotes(ModoCompra)) return;   // the save stops
//
// Mode "I" (a new purchase): the lines are built anew from the product items, one per unit
// (typed values of an earlier opening are lost), and the user types each line's lot number
// and attributes; "Inverter a seleção", "Marcar todos", "Desmarcar todos" tick the lines and
// "Replicar valores" copies the current cell to every line or to the ticked ones. "   &OK"
// (F12) checks the lines: every lot typed, none repeated, none already linked to a purchase,
// no external code registered or repeated; an existing lot with no purchase is linked after
// a confirmation (NOVO_LOTE "F"). Otherwise "&Cancelar" (Esc) stops the save.
// Any other mode (a stored purchase): the lines read for it are shown read-only and OK
// closes at once.
//
// The checks read ZV_LOT and ZV_ICOXLOT through the data module's central connection.
#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TdmRegCompras;
class TZGrade;
class TZQuery;
struct TZAparenciaCelula;

class TfrmItemCompraxLote : public QDialog {
    Q_OBJECT
public:
    explicit TfrmItemCompraxLote(TdmRegCompras* dm, QWidget* pai = nullptr);

    QLabel* pnTitulo;
    QWidget* tbGrid;
    QToolButton *btInverterSelecao, *btMarcarTodos, *btDesmarcarTodos, *btReplicar;
    QMenu* pmReplicarLotes;
    QAction *miReplicarTodos, *miReplicarMarcados;
    TZGrade* gdLotes;
    QPushButton *btCancelar, *btOk;

    // True when the user closed the dialog with OK.
    bool MostraLotes(const QString& modo);

    // The lot of a grade item and supplier with that number: its key (CODFIL, SEQUEN).
    bool LoteCadastrado(TZQuery* linha, QString& filial, QString& sequencia);
    // An external code some lot already carries (an empty code never is).
    bool CodigoExternoCadastrado(const QString& codigo);
    // The lot has an active purchase link (SITMOV "N", not returned).
    bool LoteVinculadoCompra(const QString& filial, const QString& sequencia);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ConfiguraColunas();
    void MontaLinhas();
    void btOkClick();
    void MarcaLinhas(int como);
    void pmReplicarLotesPopup();
    void miReplicarClick(bool somenteMarcados);
    void gdLotesCalcCellColors(const QString& campo, TZAparenciaCelula& aparencia);
    bool Tecla(int tecla);
    bool Inclusao() const { return m_modo == QLatin1String("I"); }

    TdmRegCompras* m_dm;
    TZQuery* m_lotes;
    QString m_modo;
};
