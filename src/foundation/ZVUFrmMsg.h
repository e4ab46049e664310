#pragma once
// The message list window "Aviso": lines collected during a validation, confirmed with O&K
// (F12) or refused with Cancelar (F6); and the check of the default printer.
#include <QDialog>

class QTextEdit;
class QPushButton;

class TFrmMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMensagem(QWidget* parent = nullptr);
    // Clears FrmMensagem when it is this window (it dies with its parent, the main window).
    ~TFrmMensagem() override;
    QTextEdit* re_Mensagem;
    QPushButton* bt_Confirmar;
    QPushButton* bt_Cancelar;

    void AdicionaMensagem(const QString& texto, bool limpaAntes);
    void MostraBotoes(bool comCancelar);
    void DefineTitulo(const QString& titulo);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
};

extern TFrmMensagem* FrmMensagem;

class TFuncoesImpressora {
public:
    // True when the default printer can be opened.
    static bool TestaImpressoraPadrao();
    // The printer name of a profile value "name,driver,port": the text before the first comma.
    static QString NomeImpressoraPerfil(const QString& perfil);
    // Whether a printer of that name can be opened.
    static bool AbreImpressora(const QString& nome);
};
