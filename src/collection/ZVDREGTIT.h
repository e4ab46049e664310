#pragma once
// TdmRegerarTitulo: the data of "Regerar Remessa de Cobrança Bancária" (TfrmRegerarTitulo).
// Finds logged remittance files (ZV_ENV) and writes their logged lines (ZV_IEN) again, byte
// for byte, into a chosen folder. Only reads the database.
//
//   qrDin_Busca    the files found, VIRTUAL the "Regerar" mark (cached, never applied)
//   qrUsuario      the users, by nickname, behind the user lookup
//   qrDin_Regerar  the lines of one logged file
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

// The search options; the period, user and branch count only without a single file.
struct TFiltroRemessas {
    bool unico = false;
    QString filialUnico, sequen;
    bool periodo = false;
    QDate inicial, final;
    bool usuario = false;
    QString filusu, codusu;
    bool filial = false;
    QString codfil;
};

class TdmRegerarTitulo : public QObject {
    Q_OBJECT
public:
    explicit TdmRegerarTitulo(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRegerarTitulo() override;

    TZQuery *qrDin_Busca, *qrUsuario, *qrDin_Regerar;

    // The single file's number padded on the left with blanks to 10.
    static QString NumeroArquivo(const QString& digitado);
    // The name a logged path gets in the chosen folder: the text after its last "\" or "/".
    static QString NomeArquivo(const QString& caminho);

    // Returned by Pesquisa and Regera when refused for the folder (the window then focuses it).
    static constexpr int RecusaPasta = -2;

    // Runs the search; refusals and the empty result are shown. The rows found (0 when
    // refused for the dates or none found, RecusaPasta for a missing folder). A refusal
    // leaves the previous result as it was.
    int Pesquisa(const TFiltroRemessas& f, const QString& pasta);
    void Fecha();
    void Marca(int linha, bool marcado);
    bool Marcado(int linha) const;
    // Writes every marked file into the folder; the count message is shown. The files written,
    // -1 when the run stopped at an existing file not to be overwritten (the result is then
    // closed), RecusaPasta for an empty folder.
    int Regera(const QString& pasta);

private:
    TZConnection* m_conexao = nullptr;
};

extern TdmRegerarTitulo* dmRegerarTitulo;
TdmRegerarTitulo* CriaDmRegerarTitulo();
