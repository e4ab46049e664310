#pragma once
// A popup menu that lists the report templates saved in one or more folders of the report
// folder, so that a feature prints with the template the user picks. Generated items are
// rebuilt at every popup; the items the form declares itself stay as they are. The last
// choice is remembered per feature in the program's INI file (section "RBPopupMenu").
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <functional>

class QToolButton;
class TZQuery;

// A generated template item (Tag -9876).
class TRBMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TRBMenuItem(QObject* parent = nullptr) : QAction(parent) {}
    QString Extensao;
};

class TRBPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TRBPopupMenu(QWidget* parent = nullptr);
    ~TRBPopupMenu() override;

    static constexpr int kTagGerado = -9876;

    // Entries name=folder: the name is the component name of a static item under which the
    // files are listed (this menu's own item in an outer menu lists them in this menu), or
    // "<< RAIZ >>" for the top level; the folder is relative to the report folder.
    QStringList RBList;
    // The dataset and field that hold the report folder (the configuration row, "RBPATH");
    // cleared when the dataset is deleted first. Without one, the configured report folder
    // of the session (ObtemPastaRelatorios).
    QPointer<TZQuery> DataSource;
    QString DataField;
    // Key prefix in the INI file; the component name when blank.
    QString RBIniVar;
    std::function<void(QAction*)> OnRBEventItem;

    QToolButton* RBToolButton() const { return m_botao; }
    // Sets (or, with nullptr, removes after saving) the tool button that prints with the
    // remembered choice.
    void SetRBToolButton(QToolButton* botao);

    // Rebuilds the generated items from the folders (run at every popup).
    void AtualizaItens();
    // After the form set the menu up: restores the remembered choice and the tool button.
    void Loaded();
    // Writes the remembered choice (the tool button's image and the checked item).
    void SalvaEscolha();

    QString ArquivoEscolhido() const { return m_arquivo; }
    QString CaminhoEscolhido() const { return m_caminho; }
    QAction* ItemLembrado() const { return m_lembrado; }
    // The folder (with a trailing "/") of an RBList entry.
    QString PastaEntrada(const QString& entrada) const;

    // The INI file (the program's folder + the program's name + ".INI" unless set).
    static void DefineArquivoIni(const QString& arquivo);
    static QString ArquivoIni();

    // Item click (public so that callers may run it for a given item).
    void ItemClick(TRBMenuItem* item);

private:
    QString Chave() const;
    QAction* LocalizaItem(const QString& nome, QMenu* menu) const;
    void RemoveGerados(QMenu* menu);
    QStringList TodasAcoes(QMenu* menu) const;
    QMenu* Submenu(QAction* item);
    QString PastaDoPai(QAction* item) const;

    QString m_arquivo, m_caminho;
    QPointer<QAction> m_lembrado;
    QPointer<QToolButton> m_botao;
    bool m_abriuDataset = false;
    int m_contador = 0;
    QMetaObject::Connection m_cliqueBotao;
    bool m_cliqueSubstituido = false;
};
