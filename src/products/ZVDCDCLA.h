#pragma once
// Tdmcdcla: the data of the classification register (Tfrmcdcla). qr_cla lists ZV_CLA rows
// (branch CODFIL, number SEQUEN given by the database, description, external code, SIGNAT
// 1 active / -1 inactive) by the filters of a search and keeps the edits cached until OK;
// qr_cfg gives the name the site calls its classification.
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The filters of a search: texts matched anywhere, case-insensitively; situacao 0 all,
// 1 active (SIGNAT >= 0), 2 inactive (SIGNAT < 0).
struct TFiltroClassificacao {
    QString descricao;
    QString codigoExterno;
    int situacao = 0;
};

class Tdmcdcla : public QObject {
    Q_OBJECT
public:
    explicit Tdmcdcla(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~Tdmcdcla() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qr_cla, *qr_cfg;
    TZELVARUpdateSQL* up_cla;

    // Rewrites qr_cla for the filters and opens it.
    void Pesquisa(const TFiltroClassificacao& filtro);
    // The site's name of the classification ("" when not configured).
    QString NomeClassificacao();
    // The branches as the branch editor lists them ("001 (Matriz)") and their codes.
    void Filiais(QStringList& textos, QStringList& codigos);

private:
    TZConnection* m_conexao;
};

extern Tdmcdcla* dmcdcla;
Tdmcdcla* CriaDmcdcla();
