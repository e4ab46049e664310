#pragma once
// TfrmCompararMunicipios ("Comparar Tabela de Municípios x Tabela do IBGE"): lists the
// municipalities whose name is too far from the IBGE municipality their CODIBG points at
// (the percentage typed is at least their similarity x 100), suggests for each the first
// IBGE municipality of its state at 80 % or more, and "O&K" rewrites CODIBG of the marked rows
// that have a suggestion, in one transaction.
#include <QHash>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TdmComparaMunicipios;
class TZGrade;
struct TMunicipioIbge;

class TfrmCompararMunicipios : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCompararMunicipios(QWidget* pai = nullptr, TdmComparaMunicipios* dm = nullptr);
    ~TfrmCompararMunicipios() override;
    TdmComparaMunicipios* Dm() const { return m_dm; }

    QLineEdit* ed_Percentual;
    QPushButton *bt_Pesquisar, *bt_MarcarTodos, *bt_DesmarcarTodos, *bt_Ok, *bt_Cancelar;
    TZGrade* gr_Municipios;

    void bt_PesquisarClick();
    void PreencheSugestoes();
    // "CODIBG|NAME" of the suggestion, or empty.
    void SugereMunicipioIBGE(const QString& estado, const QString& nome, QString& resultado);
    void Marca(bool marcado);
    // False when not asked, answered No or failed (the list then stays for a retry).
    bool bt_OkClick();
    void bt_CancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void MontaTela();
    void Conecta();
    void HabilitaPesquisa(bool habilita);

    TdmComparaMunicipios* m_dm;
    // The IBGE municipalities of each state read during one filling of the suggestions.
    QHash<QString, QList<TMunicipioIbge>> m_estados;
};
