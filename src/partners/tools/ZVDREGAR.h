#pragma once
// TdmRegAR: the data module of the delivery-receipt register ("Registro de Aviso de
// Recebimento"). qr_DinAR lists the registered correspondence (ZV_COR with its partner,
// address and format, inner joins) by the search's criteria; only the receipt type (DESARC,
// which sets CODARC) and the receipt date (DATARC) are edited, kept in the cache and written
// by OK (DATARC and CODARC of ZV_COR, by CODFIL and SEQUEN). qr_Parceiro shows the chosen
// partner's name.
#include "ZVUHistParcRegras.h"

#include <QObject>
#include <QStringList>

class TZConnection;
class TZQuery;

struct TFiltroRegAR {
    bool filial = false;
    QString codFilial;
    bool motivo = false;
    QVariant codMotivo;          // CODTAB of TD_COR (null: no match)
    bool tipoAR = false;
    QVariant codTipoAR;          // CODTAB of TD_ARC
    bool regiao = false;
    QVariant codRegiao;          // CODTAB of TD_REG
    bool estado = false;
    QString codEstado;           // ESTADO of TD_EST
    bool cliente = false;        // "Código" ticked with branch and code
    QString filcli, codcli;
    bool cidade = false;
    QString textoCidade;
    QStringList condicoesData;
};
TSqlHistorico MontaSqlRegAR(const TFiltroRegAR& filtro);

class TdmRegAR : public QObject {
    Q_OBJECT
public:
    explicit TdmRegAR(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRegAR() override;
    TZQuery *qr_DinAR, *qr_Parceiro, *qr_UsoGeral;

    // The values of one column of a table, ordered (names from code).
    QStringList Lista(const QString& tabela, const QString& coluna);
    // The key of the row whose description equals the text (null when none); raises on a
    // database failure.
    QVariant PegaChave(const QString& tabela, const QString& texto, const QString& chave, const QString& descricao);
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Opens the list; only CODARC, DESARC and DATARC stay editable.
    void Abre(const TFiltroRegAR& filtro);
    // Writes the changed rows in one transaction (rolled back whole on failure, the changes
    // stay pending) and closes the list.
    void Grava();
    // True while the current row is being edited or holds unposted changes.
    bool LinhaPendente() const;

private:
    TZConnection* m_conexao;
};

extern TdmRegAR* dmRegAR;
TdmRegAR* CriaDmRegAR();
