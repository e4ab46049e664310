#pragma once
// TdmAtualizaFinanc: the database side of the financial update. Each routine of the update
// runs in its own transaction on the connection (committed when it returns, rolled back with
// the error passed on when it fails); the window decides what a failure means.
//
//     TdmAtualizaFinanc dm;
//     dm.CriaTransacoesCartao();                    // CriaTEF
//     if (dm.ContaFiliaisSemTesouraria() == 0 && ...) dm.AtualizaPendentes();
//     dm.AbreDiagnosticos();                        // qr_Dia: what is left to check
#include <QList>
#include <QObject>
#include <QPair>
#include <functional>

class TZConnection;
class TZQuery;

class TdmAtualizaFinanc : public QObject {
    Q_OBJECT
public:
    explicit TdmAtualizaFinanc(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmAtualizaFinanc() override;

    // Diagnostics of the update (TV_DIA kinds '02' and '09').
    TZQuery* qr_Dia;

    void CriaTransacoesCartao();
    // Branches (active or not) without a treasury account.
    int ContaFiliaisSemTesouraria();
    // Active branches without a change-cheque account, counted only when some bank account
    // gives change cheques; 0 otherwise.
    int ContaFiliaisSemChequeTroco();
    // Documents' log lines waiting for the update.
    int ContaPendentes();
    void AtualizaPendentes();
    // The update of one document; the origin must be one of the nine codes.
    void AtualizaDocumento(const QString& origem, const QString& filial, const QString& sequen);
    void AbreDiagnosticos();

    // Test seam: runs before each routine call with its name ("CriaTEF", "AtualizaFinanceiro");
    // an exception thrown there fails the call as the database would.
    static std::function<void(const QString& rotina)> AntesDeExecutar;

    TZConnection* Conexao() const;

private:
    void ExecutaRotina(const QString& nome, const QString& sql, const QList<QPair<QString, QString>>& valores = {});
    int Conta(const QString& sql);
    TZConnection* m_conexao;
};
