#pragma once
// The data module of "Validação de Documento": finds the partner that already holds a
// document number, among the partners (ZV_CLI) first and then among their addresses
// (ZV_END), which carry document numbers of their own. The number is bound, never spliced.
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

class TdmValidaDocumento : public QObject {
    Q_OBJECT
public:
    explicit TdmValidaDocumento(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmValidaDocumento() override;

    TZQuery* qr_docume;

    // True with the partner's FILCLI and CODCLI when one holds the number.
    bool LocalizaDocumento(const QString& numero, QString& filial, QString& codigo);
};

extern TdmValidaDocumento* dmValidaDocumento;
TdmValidaDocumento* CriaDmValidaDocumento();
