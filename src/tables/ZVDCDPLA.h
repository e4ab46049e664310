#pragma once
// TdmPlanos: the data of the payment plan register (TfrmPlanos).
//
//     Planos          every plan (ZV_PLA, ordered by the nickname APEPGT); cached, UpdPlanos
//     qrFILXPLA       the plan's branches and business units (ZV_FILXPLA; filpgt, codpgt) with
//                     CHAVE = business unit followed by branch; cached, UpdFILXPLA
//     qrPlanoCartao   the plan's cards (ZV_PLAXCAR; PFILPGT, PCODPGT) with the card's name
//                     DESOUT; cached, upPlanoCartao
//     qrCartoes       the active cards other than code 0
//     tbNat           the natures, NDNATURE = NATDEN - NATURE
//     qr_cfg          the names of the three customer category levels
//     qrDinAcha       a collection type by its description
//     VerificaCODEXT  the plans with an external code
//     TrazCodFilial   TD_FIL.CODTAB of a branch
//     qrUsoGeral      the active plans with applicability 6 under another nickname
//
// The rows of ZV_FILXPLA and ZV_PLAXCAR take their SEQUEN from the database. Every value that
// comes from the window reaches the SQL as a parameter.
#include <QObject>
#include <QString>
#include <QVariant>

class TZELVARUpdateSQL;
class TZQuery;

class TdmPlanos : public QObject {
    Q_OBJECT
public:
    explicit TdmPlanos(QObject* owner = nullptr);
    ~TdmPlanos() override;

    TZQuery *Planos, *qrFILXPLA, *qrPlanoCartao, *qrCartoes, *tbNat, *qr_cfg, *qrDinAcha, *VerificaCODEXT,
        *TrazCodFilial, *qrUsoGeral;
    TZELVARUpdateSQL *UpdPlanos, *UpdFILXPLA, *upPlanoCartao;

    // The plan's branch and card rows, read again.
    void AbreDetalhes(const QString& filpgt, const QString& codpgt);
    // The TD_COB row with that description (upper case compared); false when none. Fills
    // qrDinAcha.
    bool LocalizaCobranca(const QString& descricao);
    bool CodigoExternoUsado(const QString& codigo);
    // TD_FIL.CODTAB of a branch (0 when it has none).
    qint64 CodigoTabelaFilial(const QString& filial);
    // "APEPGT - DESPGT" of another active plan with applicability 6; empty when none.
    QString PlanoComAplicabilidade6(const QString& apelido);
    // Writes the plan row by its cached state, then its branch rows and its card rows, in one
    // transaction; on failure the database is rolled back, every change stays pending and the
    // error is raised.
    void GravaPlano();
    void FechaTabelas();
};

extern TdmPlanos* dmPlanos;
TdmPlanos* CriaDmPlanos();
