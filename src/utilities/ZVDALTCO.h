#pragma once
// The data module of "Visualizar Alterações de Configurações" (instance dmAltConf, made at
// start-up): the configuration change log TL_CFG with the session (ZV_UID) and the user
// (ZV_USU) of each change, narrowed by the window's filters. Nothing is written.
//
//     TFiltroAlteracoes f;  f.tabela = "ZV_CFG";  f.deContem = "o'brien";
//     dmAltConf->Pesquisa(f);                      // every typed value is bound
#include <QDate>
#include <QObject>
#include <QString>

class TZQuery;

// The filters; empty texts and invalid dates add nothing.
struct TFiltroAlteracoes {
    QString usuario;         // USU.APEUSU
    QDate inicial, final;    // CFG.DATOPE from inicial 00:00:00 up to final 23:59:59
    QString tabela;          // CFG.TABELA
    QString deInicia, deContem, paraInicia, paraContem, colunaInicia, colunaContem;
    QString operacao;        // 'A', 'E' or 'I'
    QString usuarioSOInicia, usuarioSOContem, maquinaInicia, maquinaContem, versaoInicia, versaoContem;
};

// The LIKE pattern of a "Inicia com" (contem false) or "Contém" text: trimmed and upper-cased
// (accented letters too); empty for a blank text.
QString PadraoAlteracao(const QString& texto, bool contem);

class TdmAltConf : public QObject {
    Q_OBJECT
public:
    explicit TdmAltConf(QObject* owner = nullptr);
    ~TdmAltConf() override;
    TZQuery* qrDin_AltConf;
    // Builds the query for the filters and opens it.
    void Pesquisa(const TFiltroAlteracoes& filtro);
};

extern TdmAltConf* dmAltConf;
TdmAltConf* CriaDmAltConf();
