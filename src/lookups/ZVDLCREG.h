/*
 * Splits a search into filter values, statement text and result query. The filters travel as plain
 * structs to a MontaSql function, whose parameters name no dialog and no query, only the TSqlAdd
 * it writes to. Each QObject module exposes its result query as a public pointer.
 */
#pragma once
// The data modules of the registration, questionnaire and question searches (ZVFLCREG.h):
// one result query each, rebuilt on every search, and the statements they run.
#include <QDate>
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

struct TFiltroRegistro {
    QString nomeInicia, nomeContem, sobreInicia, sobreContem, documento;
};
struct TFiltroQuestionario {
    QDate inicio, fim;  // null when empty
    QString inicia, contem;
};
struct TFiltroPergunta {
    QString titInicia, titContem, perInicia, perContem, comInicia, comContem;
};

// The filter is const and the statement goes out through sql alone, so one filter can be passed
// again for the next search.
void MontaSqlRegistros(TSqlAdd& sql, const TFiltroRegistro& f);
void MontaSqlQuestionarios(TSqlAdd& sql, const TFiltroQuestionario& f);
void MontaSqlPerguntas(TSqlAdd& sql, const TFiltroPergunta& f);

class TdmAchaRegistro : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaRegistro(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaRegistro() override;
    TZQuery* Registro;
};

class TdmAchaQue : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaQue(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaQue() override;
    TZQuery* PesquisaQue;
};

class TdmAchaPergunta : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaPergunta(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaPergunta() override;
    TZQuery* Pergunta;
};

// Only declarations: including this header creates no module.
extern TdmAchaRegistro* dmAchaRegistro;
extern TdmAchaQue* dmAchaQue;
extern TdmAchaPergunta* dmAchaPergunta;
TdmAchaRegistro* CriaDmAchaRegistro();
TdmAchaQue* CriaDmAchaQue();
TdmAchaPergunta* CriaDmAchaPergunta();
