#pragma once
// TfrmCaraterizacaoCadastro: the characterisation frame that the product register (product
// and grade item) and the partner register (partner and address) place on a page. It shows
// the attribute tree of one kind of record (grouping nodes TD_DET and attributes TD_CRT) in
// a property inspector, loads the values of one record, checks each value as it is taken,
// keeps the changes pending in the kind's value query and writes them on request.
//
// Hosts call, when they show a record:
//     frame->CarregaProduto(filmat, codmat);                  // kind P, ZV_CRTXPRO
//     frame->CarregaGrade(filmat, codmat, codcor, codtam);    // kind G, ZV_CRTXGRA
//     frame->CarregaParceiro(filcli, codcli);                 // kind C, ZV_CRTXCLI
//     frame->CarregaEndereco(filcli, codcli, filend, numend); // kind E, ZV_CRTXEND
// before saving their record:  QString falta = frame->VerificaObrigatorios();  ("" = none)
// after their commit:          frame->Grava();
//
// Item identifiers: "0" + TD_DET.CODTAB for a grouping node, "1" + TD_CRT.CODTAB for an
// attribute. Rows whose parent never appears in the kind's tree (an attribute of a node
// that belongs to another kind or no longer exists) are shown at the top level.
// CarregaGrade keeps the pending values of the other grade items of the same product, so
// one Grava writes the values typed for several items.
// The tree is shown expanded or collapsed as the local INI file's "CARACTERIZACAO" /
// "EXPANDIDO" says (default expanded); the buttons on the right change and store it.
#include <QHash>
#include <QWidget>

class QToolButton;
class QTreeWidgetItem;
class TInspetorDados;
class TZConnection;
class TZQuery;

class TfrmCaraterizacaoCadastro : public QWidget {
    Q_OBJECT
public:
    // Null connection: the session's main connection when the frame reads.
    explicit TfrmCaraterizacaoCadastro(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfrmCaraterizacaoCadastro() override;

    void CarregaProduto(const QString& filmat, const QString& codmat);
    void CarregaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam);
    void CarregaParceiro(const QString& filcli, const QString& codcli);
    void CarregaEndereco(const QString& filcli, const QString& codcli, const QString& filend, int numend);
    // One line "O campo <name> é obrigatório." (CR LF) per mandatory attribute left empty.
    QString VerificaObrigatorios();
    // Writes the pending values of the current record (every grade item of the product for
    // kind G) in a transaction of its own, or inside the caller's when one is open; a
    // failure rolls back only its own transaction and passes the error on, the values stay
    // pending.
    void Grava();
    // After the caller committed the transaction in which Grava ran: the values are written.
    void ConfirmaGravacao();
    // The record's branch and code given after the values were typed (a new record gets its
    // code when it is saved): the pending new rows take them before Grava.
    void AjustaChave(const QString& chave1, const QString& chave2);
    // Pending values not written yet.
    bool AlteracoesPendentes() const;
    // Drops the pending values of every record loaded (every grade item of the product for
    // kind G); the host's next Carrega... reads the stored values again.
    void DescartaPendentes();

    // Takes the value of an attribute item (checks it by its kind; see the class comment).
    void AtualizaValor(QTreeWidgetItem* item);
    void ExpandeTudo(bool expandir);
    static bool LeExpandido();
    static void GravaExpandido(bool expandido);

    QString Uso() const { return m_uso; }
    TInspetorDados* di_Caracterizacao;
    QToolButton *btnExpandeTudo, *btnContraiTudo;
    TZQuery *qrDin_caract, *qr_Pro, *qr_gra, *qr_cli, *qr_End, *qr_NotNull, *qr_Lista;

private:
    struct Linha {
        QString codigo, pai, descricao, tipo, minimo, maximo, decimais, obrigatorio;
        bool atributo = false;
    };
    void MontaEstrutura(const QString& uso);
    void MontaSqlEstrutura();
    QList<Linha> LeEstrutura();
    void CriaItem(const Linha& l, QTreeWidgetItem* pai);
    void AbreValores(TZQuery* q, const QStringList& chaves);
    void MostraValores();
    void PreencheChave();
    void DefineValor(const QString& codigo, const Linha& l, const QString& valor, bool acrescenta);
    TZConnection* m_conexao;
    QString m_uso;
    QString m_chaves[4];
    TZQuery* m_valores = nullptr;
    QHash<QString, Linha> m_estrutura;
    bool m_atualizando = false;
};
