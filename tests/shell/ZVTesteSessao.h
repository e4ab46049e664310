#pragma once
// Fixture of the login and session tests: a fresh database, the program's temporary folder
// and settings in a folder of the test, every message box answered and recorded.
#include "ZVTestDb.h"

#include <QString>
#include <QStringList>
#include <ostream>

class QWidget;
class TfrmSenha;

class ZVSessaoTest : public ZVDatabaseTest {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;
    // host:port/database of the test database, as typed in the server field.
    static QString TextoConexao();
    // A login dialog as the program shows it (no command-line values).
    TfrmSenha* AbreLogin(const QStringList& parametros = {});
    // Types the text into the field key by key.
    static void Digita(QWidget* campo, const QString& texto);
    static void ProcessaEventos();
    // Runs SQL as the schema owner on the test database.
    static void Executa(const QString& sql);
    static QVariant Consulta(const QString& sql);
    // A user of this test only (database logins belong to the whole cluster and the login
    // stores the password again, so parallel tests must not share one): every permission,
    // branch 001, code 98, password Tarvix25.
    static QString Usuario();
    // The database rights of the user (branch and code) as a site's permission script gives them.
    static void AplicaDireitos(const QString& filial, const QString& codigo);
    QStringList mensagens;
    int respostaPergunta = 6;  // Yes
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
