#pragma once
// TdmPlanoCtas: the data of the chart-of-accounts manager (TfrmPlanoCtas) and of the account
// search (TfrmAchaConta). Created once at start-up (global dmPlanoCtas); every query runs on
// the main connection and every value from the window is bound.
//
//     qr_Ctas + UpdateCtas      every account with its corresponding account (TITVIN): TITCTA
//                               shown as "code - title" (NROCTA the prefix alone), OLDORDCTA the
//                               last accepted order; cached, the window filters it to a group.
//                               Modify and delete by the old CODFIL and SEQUEN; insert leaves
//                               SEQUEN to the database. TITCTA is written without its prefix.
//     qr_CTAXFIL + up_CTAXFIL   every branch setting of ZV_CTAXFIL; cached, filtered to the
//                               account given by FiltraConfiguracoes.
//     qr_Inter                  the candidates for the corresponding account: numerary
//                               accounts of use '+' or '-'.
//     qr_Contrapartida          every account (the counter-account filter of the entries).
//     qr_DinCtas                the account search's result (Pesquisa).
//     qrNovaOrdemCTA, qrNovaOrdemECT, qrCodigoConta   next orders and the code prefix of a group.
//
// The tree's statements (groups read, created, renamed, moved, ordered and deleted) each run in
// a transaction of their own (or the caller's, when one is open).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// One group of the structure as the tree shows it.
struct TGrupoPlano {
    QString codfil, sequen, titulo, usocta;
    int ordect = 0;
};

// The filters of the account search; an empty text or code adds nothing.
struct TFiltroContas {
    QString iniciaCom, contem;
    QString tipcta, aplnum, usocta, nivcri;
    bool codigoExterno = false;
    QString codext;
};

class TdmPlanoCtas : public QObject {
    Q_OBJECT
public:
    explicit TdmPlanoCtas(QObject* owner = nullptr);
    ~TdmPlanoCtas() override;

    TZQuery *qr_Ctas, *qr_CTAXFIL, *qr_Inter, *qr_Contrapartida, *qr_DinCtas;
    TZQuery *qrNovaOrdemCTA, *qrNovaOrdemECT, *qrCodigoConta;
    TZELVARUpdateSQL *UpdateCtas, *up_CTAXFIL;

    // Tree.
    // The groups under the parent (top level when empty), by ORDECT and caption.
    QList<TGrupoPlano> Grupos(const QString& filPai, const QString& seqPai);
    // The code of the group followed by " - ".
    QString PrefixoGrupo(const QString& codfil, const QString& sequen);
    // The caption of a group: code, " - " and title.
    QString TituloGrupo(const QString& codfil, const QString& sequen);
    // A new group under the parent (top level when empty) on the current branch; its number
    // and order come back. Raises on failure (nothing written).
    void InsereGrupo(const QString& filPai, const QString& seqPai, const QString& titulo, QString& sequen, int& ordem);
    // The group renamed when its title is still `antigo`: false when no row changed.
    bool RenomeiaGrupo(const QString& codfil, const QString& sequen, const QString& novo, const QString& antigo);
    void ExcluiGrupo(const QString& codfil, const QString& sequen);
    // The group moved under the target (top level when empty) with the next order there, when
    // its parent is still (filAntigo, seqAntigo): false when no row changed.
    bool MoveGrupo(const QString& codfil, const QString& sequen, const QString& filAntigo, const QString& seqAntigo,
                   const QString& filDestino, const QString& seqDestino);
    // Siblings of the group (other than itself) with that order, or groups of that kind.
    int ContaOrdemOuTipo(const QString& codfil, const QString& sequen, int ordem, const QString& tipo);
    void GravaOrdemTipo(const QString& codfil, const QString& sequen, int ordem, const QString& tipo);

    // Accounts.
    void AbreContas();
    // The accounts read in the order given: 'C' by code ascending, 'D' descending, anything else
    // the usual order (ORDCTA, then code). Takes effect at the next AbreContas.
    void OrdemContas(QChar direcao);
    int NovaOrdemConta(const QString& filect, const QString& seqect);
    bool ContaDoSistema(const QString& codfil, const QString& sequen, const QString& tipcta);
    // The title of an account that has this one as corresponding account (empty when none).
    QString ContaQueCorresponde(const QString& codfil, const QString& sequen, const QString& tipcta);
    // Deletes a stored account in its own transaction; raises the database's refusal.
    void ExcluiConta(const QString& codfil, const QString& sequen);
    // The numerary branch of an account copied into TR_FIN (both sides); inside the save.
    void AlinhaResumoFinanceiro(const QString& codfil, const QString& sequen, const QString& tipcta, const QString& filnum);
    // Branch settings shown for the account (none when empty).
    void FiltraConfiguracoes(const QString& codfil, const QString& sequen, const QString& tipcta);
    void AbreConfiguracoes();

    // Search.
    void Pesquisa(const TFiltroContas& filtro);

private:
    QString m_filCfg, m_seqCfg, m_tipCfg;
};

extern TdmPlanoCtas* dmPlanoCtas;
TdmPlanoCtas* CriaDmPlanoCtas();
