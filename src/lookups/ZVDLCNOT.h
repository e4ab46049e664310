#pragma once
// The data module of the issued-note and loose-title search (TfrmLocalizaNF) and the rules
// of its SQL.
//
// qr_DinLocalizaNF is the result (rebuilt on every search), qr_Parceiro the customer's
// names, qr_Var the one-row record behind the two value edits, qr_Natureza the nature list
// and the nature code of a description. The counting queries of the entries are made and
// freed on each call. Every value typed by a person or passed by a caller reaches the SQL
// as a bound parameter.
#include <QDate>
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a search as the dialog holds them (check box and values).
struct TFiltroNotas {
    bool tituloAvulso = false;  // loose-title mode
    bool periodo = false;
    QDate inicial, final;
    bool documento = false;
    QString filDoc, serDoc, ecfDoc, numDoc;  // branch as the combo's text value
    bool tipoEmissao = false;
    int emissao = -1;  // 0 "Interna", 1 "Externa", -1 none chosen
    bool natureza = false;
    QString codNat;  // the code found for the chosen description
    bool cliente = false;
    QString filCli, codCli;
    bool vendedor = false;
    QString vendedorValor;  // FILUSU followed by CODUSU
    bool valor = false;
    QString valIni, valFim;  // with a point as decimal separator
    bool avulsoIniCom = false, avulsoContem = false;
    QString avulsoIniComTexto, avulsoContemTexto;
    bool serieSat = false, numeroSat = false;
    QString serieSatTexto, numeroSatTexto;
    bool cartaCorrecao = false;
    int ordem = 0;  // 0 "Data da Venda", 1 "Documento"
};

// True when the text, trimmed, is not blank.
bool Preenchido(const QString& texto);
// The search statement, clause by clause (values bound).
void MontaSqlNotas(TSqlAdd& sql, const TFiltroNotas& f);

class TdmLocalizaNF : public QObject {
    Q_OBJECT
public:
    explicit TdmLocalizaNF(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmLocalizaNF() override;

    TZQuery* qr_DinLocalizaNF;
    TZQuery* qr_Parceiro;
    TZQuery* qr_Var;
    TZQuery* qr_Natureza;

    // Notes of that branch, series, ECF and number: the count, and the smallest restart
    // counter in cnt. 0 without a query when a part is blank.
    int ContaNotas(const QString& filial, const QString& serie, const QString& ecf, const QString& numero, int& cnt);
    // Loose titles of that branch, series and loose code: the count; the first row's
    // CODFIL, CODSER, NUMNOT, CODAVU, CODCLI and FILCLI in primeiro. 0 without a query
    // when a part is blank.
    int ContaTitulos(const QString& filial, const QString& serie, const QString& codAvu, QStringList& primeiro);
    // The descriptions of the natures, ordered.
    QStringList Naturezas();
    // The code of the nature with that description; throws on a database failure, empty
    // when no nature has it.
    QString CodigoNatureza(const QString& descricao);
    void AbreParceiro(const QString& filial, const QString& codigo);
    void MontaPesquisa(const TFiltroNotas& f);
};

extern TdmLocalizaNF* dmLocalizaNF;
TdmLocalizaNF* CriaDmLocalizaNF();
