#pragma once
// The data module of the partner search (TfrmAchaPar) and the rules its SQL follows.
//
// qrDin_Parceiro is the result query (rebuilt on every search, cached, nothing is ever
// written) and also the query of the direct lookup; callers read NOMCLI and ULTNOM of the
// chosen partner from it after a search answered true. qrDin_Comando is the one-row command
// query (the provider type read back); qrCfg reads ZV_CFG's UNE_NOME_SOBRENOME ('T': name
// and surname searched as one text) and the captions of the three partner categories.
//
// Every value typed by a person reaches the SQL quote-safe: names through TrataAspas,
// document, plate, phone, external code and keys through the one quoting routine.
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a partner search as the dialog holds them.
struct TFiltroParceiro {
    QString visao = QStringLiteral("TV_PAR");  // the role's view
    QString nomeInicia, nomeContem;
    QString sobreInicia, sobreContem;
    QString tratInicia, tratContem;
    QString documento, fone, codigoExterno, placa;
    int situacao = 0;  // 0 "Todos", 1 "Ativos ", 2 "Desativados"
    QString tipos;     // the ticked type codes, in the order M F T A R I O N X C
    bool usuario = false;
    bool cliente = false;
    QDate inicial, final;  // sales period ("De", "Até"); null when empty
    bool prospeccao = false;
    bool conjuge = false;
    bool contatos = false;
    std::array<bool, 3> categoriaMarcada{};
    std::array<QVariant, 3> categoria;  // code of the chosen entry; null when the combo is empty
    bool uneNome = false;               // UNE_NOME_SOBRENOME = 'T'
};

// A pre-check's answer: empty text when the search may go on.
struct TVerificacaoFiltro {
    QString mensagem;
    QString titulo;
    int tipo = 0;
    bool Ok() const { return mensagem.isEmpty(); }
};

// 'D'AVILA -> 'D'||CHR(39)||'AVILA : an open literal (closed by the caller) in which an
// apostrophe never ends the text.
QString TrataAspas(const QString& texto);
// The text up to its first blank, or the whole text.
QString PrimeiraPalavra(const QString& texto);
// ('M','F') from "MF"; empty for no code.
QString ListaTiposParceiro(const QString& tipos);
bool FiltroTipoAtivo(const TFiltroParceiro& f);
bool PeriodoVendasAtivo(const TFiltroParceiro& f);
bool CategoriaAtiva(const TFiltroParceiro& f, int indice);
// Steps 2 to 4 of the search: period order, categories, at least one condition.
TVerificacaoFiltro VerificaFiltrosParceiro(const TFiltroParceiro& f, const QString& textoSemCondicao);
// Only short "Inicia com" names and no document, or spouse/contact rows without a type.
bool BuscaDemoradaParceiro(const TFiltroParceiro& f);
// The search statement, clause by clause.
void MontaSqlParceiros(TSqlAdd& sql, const TFiltroParceiro& f);

class TdmAchaPar : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPar(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaPar() override;

    TZQuery* qrDin_Parceiro;
    TZQuery* qrDin_Comando;
    TZQuery* qrCfg;

    // The direct lookup on qrDin_Parceiro: false without a query when a part is blank.
    bool ExisteChave(const QString& visao, const QString& filial, const QString& codigo, const QString& tipo = QString());
    // The smallest TIPPAR of the partner in the view (qrDin_Comando, closed afterwards).
    QString ObtemTipoParceiro(const QString& visao, const QString& filial, const QString& codigo);
    void MontaPesquisa(const TFiltroParceiro& f);
    // Reads qrCfg's UNE_NOME_SOBRENOME ('T' is on).
    bool UneNomeSobrenome();
};

extern TdmAchaPar* dmAchaPar;
TdmAchaPar* CriaDmAchaPar();
