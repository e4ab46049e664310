#pragma once
// TdmRemAGL: the data of "Remessa BESC (AGL)" (TfrmRemAGL). The BESC remittance file by the
// scheme of the CNAB 240 writer (TdmRemTitulo): lines from the five TV_IXT_*_BESC views,
// numbered while written, logged in ZV_ENV / ZV_IEN, and on confirmation the instructions
// marked as sent and the bank's counter advanced; no title list and no pre-discount.
#include "ZVDREMTIT.h"

// The counters of an AGL file: as the CNAB 240 ones, with the batch's count of details
// ("|QR#G|") and the running sum of the details' amounts ("||ST#V||").
struct TContadoresRemessaAGL {
    quint16 linhas = 0, lotes = 0, detalhes = 0, detalhesLote = 0;
    Currency soma;

    // Counts the line and returns it filled in (apostrophes kept). The amount of a detail
    // that is not a number raises EConvertError.
    QString Preenche(const QVariant& tipreg, const QString& linha);
};

class TdmRemAGL : public QObject {
    Q_OBJECT
public:
    explicit TdmRemAGL(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRemAGL() override;
    TZConnection* Conexao() const;

    TZQuery *quPortador, *qrDim_quRegistros, *qrGeral;
    std::function<void(int)> AoProgredir;

    void AbrePortadores();
    TPortadorRemessa PortadorAtual() const;
    // ZV_CFG.TIPCCC_PMI is filled.
    bool ContaPolicia();
    // Writes the file; true when committed.
    bool Exporta(const TPortadorRemessa& p, const QString& filial, const QString& arquivo);
    static QStringList SqlRegistros();

private:
    void Progresso(int p) const;
    void Executa(const QStringList& sql, const QVariantMap& parametros);
    TZConnection* m_conexao = nullptr;
};

extern TdmRemAGL* dmRemAGL;
TdmRemAGL* CriaDmRemAGL();
