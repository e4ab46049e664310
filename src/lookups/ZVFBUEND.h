#pragma once
// "Busca Cep pelo Endereço": the dialog behind the address component ZVBuscaCep
// (ZVUBUCEP.h). Two tabs: the postal code of a typed address (state, city, district and
// street contain...), or the addresses of a typed postal code (five-digit prefix and
// optional three-digit street suffix). Nobody calls it directly: ZVBuscaCep::Busca creates
// it on first use, runs BuscaEndereco and frees it with the component.
//
// BuscaEndereco reads the five edits of the caller's address form (each tied to a field of
// the form's dataset with VinculaCampo) and, when asked to, writes the chosen address into
// the fields behind them:
//   prefix = CODCEP's first five characters, trimmed, left-padded with "0";
//   suffix = CODCEP's characters six to eight; street = NOMLOG; district = NOMBAI;
//   complement: kept when its text occurs within COMPLE, otherwise text + " " + COMPLE.
// It answers false only when nothing was found (saying "Endereço/Cep não encontrado!"
// when asked); a cancelled dialog answers true and writes nothing.
#include "ZVFAchaBase.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TSqlAdd;
class TZQuery;

// Every accented letter of the Portuguese alphabet by its plain letter; the rest as given.
QString RetiraAcentos(const QString& texto);
// The statements of the two searches (the typed texts quote-safe, accents removed from the
// street and district).
void MontaSqlEnderecoPorEndereco(TSqlAdd& sql, const QString& codigoCidade, const QString& endereco,
                                 const QString& bairro);
void MontaSqlEnderecoPorCep(TSqlAdd& sql, const QString& prefixo, const QString& sufixo);

class TfrmBuscaEndereco : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmBuscaEndereco(QWidget* pai = nullptr);
    ~TfrmBuscaEndereco() override;

    bool BuscaEndereco(QLineEdit* cep, QLineEdit* codLog, QLineEdit* endereco, QLineEdit* complemento,
                       QLineEdit* bairro, bool atualiza, bool mensagem, bool exibe);
    void btBuscaPorEndClick();
    void btBuscaPorCepClick();
    void btPesquisarClick() override;
    void btOKClick() override;
    static QString RetiraAcentos(const QString& texto) { return ::RetiraAcentos(texto); }

    TZQuery* Estado;
    TZQuery* Cidade;
    TZQuery* Endereco;
    QTabWidget* pcBusca;
    QWidget *pgPorEndereco, *pgPorCep;
    QComboBox *cbEstado, *cbCidade;
    QLineEdit *edBairro, *edEndereco, *edCodCep, *edCodLog, *edEnderecoCep;
    QToolButton *btBuscaPorEnd, *btBuscaPorCep, *btCancelar;
    QPlainTextEdit* mmComplemento;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void FormShow() override;
    void FormClose() override {}
    void GradeDuploClique() override { accept(); }

private:
    void EstadoEscolhido();
    void AbreEndereco();
    void MostraAba(QWidget* aba);
};

extern TfrmBuscaEndereco* frmBuscaEndereco;
