// The users register driven as an administrator would: new users with permissions and
// roles, validation, deactivation, a failed save, and the database login that goes with
// each user, checked by logging in.
#include "AdminTeste.h"
#include "ZVFUsuarios.h"
#include "ZVFLCDIR.h"
#include "ZVFLCPAR.h"
#include "ZVUArvorePermissoes.h"
#include "ZVUConfigSeguranca.h"
#include "ZVUMenuPermissoes.h"
#include "ZVUSenhas.h"
#include "ZVUUsuarios.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Drives the users form as a person at the screen would and then checks what reached the ZV_USU
// rows, the message boxes and the PostgreSQL login. Abre makes the form, PreencheNovo types a
// complete new user or Seleciona brings up a stored one, the test changes widgets, and OkBtnClick
// tries to save and tells whether it did. Linhas and Mudadas compare the whole table around a
// save, so a write to the wrong row shows up too. Messages gather in mensagens, which has to be
// cleared before a step whose messages are counted or compared. Session globals, the configuration
// path and the scripted dialogs live outside the form, so their settings outlast it.
class CadastroUsuarios : public AdminTeste {
protected:
    // The window shown, with the script window replaced by a counter.
    std::unique_ptr<TfrmUsuarios> Abre()
    {
        auto f = std::make_unique<TfrmUsuarios>();
        // The unique_ptr owns the form. If closing also deleted it, the pointer would free it a
        // second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // The lambda holds the fixture's this pointer, which is sound because each test keeps the
        // form in a local variable that dies before the fixture does.
        f->AbreScript = [this](const QString&, const QString&) { ++scripts; };
        f->show();
        return f;
    }
    // The lookup is by the item's data, not its text. An unknown code gives -1, which empties the
    // combo instead of failing here, so a wrong code surfaces later as a missing field.
    static void Escolhe(QComboBox* c, const QString& codigo) { c->setCurrentIndex(c->findData(codigo)); }
    // The site's seguranca.ini, in a folder of the test, with the default password Pz8w4Rt6.
    static void UsaSenhaPadrao(const QTemporaryDir& dir)
    {
        const QString ini = dir.filePath("seguranca.ini");
        QFile arq(ini);
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // without a default password.
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly));
        arq.write("[Seguranca]\nSenhaPadraoBanco=Pz8w4Rt6\n");
        arq.close();
        // The path stays set after this returns. Callers put it back with an empty string, because
        // the folder is deleted when their QTemporaryDir goes out of scope.
        DefineArquivoConfiguracaoSeguranca(ini);
    }
    // A new user with what the register requires, partner MARIA (001/100).
    void PreencheNovo(TfrmUsuarios& f, const QString& apelido, const QString& senha)
    {
        // This comes first: it switches the form to inserting, and the fields typed below then
        // belong to the new user.
        f.BtnNovoClick();
        f.edNOMUSU->setText(QStringLiteral("MARIA DA SILVA"));
        f.edAPEUSU->setText(apelido);
        Escolhe(f.cbCODCTR, QStringLiteral("1"));
        Escolhe(f.cbFILCLI, QStringLiteral("001"));
        f.edCODCLI->setText(QStringLiteral("100"));
        // setText emits no editingFinished, so the partner is confirmed by a direct call. The code
        // is passed padded on the left to six characters, 100 becoming three spaces and 100, while
        // the edit field keeps the bare digits.
        f.Confirma(QStringLiteral("001"), QStringLiteral("   100"));
        // An empty senha is allowed and leaves both fields blank, which is how the tests ask for a
        // user without a typed password.
        f.edSenha->setText(senha);
        f.edConfirma->setText(senha);
    }
    // Every row of ZV_USU as text, by key: what a step changed is what differs.
    static QMap<QString, QString> Linhas()
    {
        QMap<QString, QString> r;
        TZQuery q(Conexao());
        // Casting the whole row to text puts every column into one string, so a change in any
        // column is noticed without naming it. The key is branch, slash, user code, the same form
        // that Chave returns.
        q.SQL().Add("SELECT FILUSU || '/' || CODUSU AS K, CAST(U.* AS TEXT) AS L FROM ZV_USU U");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.insert(q.FieldByName("K").AsString(), q.FieldByName("L").AsString());
        return r;
    }
    static QStringList Mudadas(const QMap<QString, QString>& antes, const QMap<QString, QString>& depois)
    {
        // Two passes give the changed keys. With antes {A:1, B:2, D:5} and depois {A:1, B:3, C:4},
        // the first yields B and C and the second adds D. A key cannot be listed twice, since the
        // second pass takes only keys absent from depois.
        QStringList r;
        for (auto i = depois.begin(); i != depois.end(); ++i)
            if (antes.value(i.key()) != i.value())
                r << i.key();
        for (auto i = antes.begin(); i != antes.end(); ++i)
            if (!depois.contains(i.key()))
                r << i.key();
        return r;
    }
    static QString Chave(const QString& apelido)
    {
        // Ask for the key only once the user is stored; before the save there is no row to find.
        return Valor("SELECT FILUSU || '/' || CODUSU FROM ZV_USU WHERE APEUSU = " + QuotedStr(apelido)).toString();
    }
    void Seleciona(TfrmUsuarios& f, const QString& apelido)
    {
        // setEditText only fills the search box. The exit handler is called directly because focus
        // never really leaves the box here.
        f.Localiza->setEditText(apelido);
        f.LocalizaExit();
    }
    static void Marca(TfrmUsuarios& f, int n, bool m = true)
    {
        // Changing the check state emits the tree's itemChanged signal just as a click does, so
        // the form can react to the tick.
        NoPermissao(f.TreeView, n)->setCheckState(0, m ? Qt::Checked : Qt::Unchecked);
    }
    // Counts how often the form asked for the script window, through the replacement installed in
    // Abre.
    int scripts = 0;
};
} // namespace

TEST_F(CadastroUsuarios, NovoUsuarioComPermissoesEPapelEntraComElas)
{
    // The nickname becomes a role name too, and PostgreSQL keeps roles for the whole server, not
    // per database. New users that get saved take their name from NovoApelido; literal names serve
    // those that are never stored.
    const QString apelido = NovoApelido();
    const QString senha = QStringLiteral("Kx7m2Pq9");
    auto f = Abre();
    PreencheNovo(*f, apelido, senha);
    EXPECT_TRUE(f->ModoInclusaoUsuario);
    EXPECT_EQ(f->lbNOMCLI->text(), "MARIA DA SILVA");
    // Both ticks are made before the role is added. 2 stays to the end, while 32 is taken off
    // again after the role steps, so the save must follow the tree as it stands at OK.
    Marca(*f, 2);
    Marca(*f, 32);
    // The role "Caixas" grants 1 and 400: pictures, no ticks.
    f->btIncluiPapelClick();
    f->dbPapeisCloseUp(QStringLiteral("Caixas"));
    // A right that comes from a role is shown in the node's PapelImagem data and leaves the check
    // state alone. That keeps the user's own grants apart from the inherited ones.
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_FALSE(NoMarcado(f->TreeView, 1));
    EXPECT_TRUE(NoMarcado(f->TreeView, 2)) << "a role step keeps the ticks made before it";
    // The same role twice: refused, one row left.
    f->btIncluiPapelClick();
    f->dbPapeisCloseUp(QStringLiteral("Caixas"));
    // The whole list is compared, so this also proves that the steps before it raised no message.
    EXPECT_EQ(mensagens, QStringList{"Permissão já concedida para este usuário."});
    EXPECT_EQ(f->qrPapeisUSU->RecordCount(), 1);
    Marca(*f, 32, false);
    mensagens.clear();

    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    // The script step follows the save; the owner here may not read the database's users.
    EXPECT_EQ(mensagens, QStringList{"Não há privilégio suficiente selecionar os usuários no banco,\n\rO usuário ZELVAR deve "
                                     "ter permissão (createuser)!"});
    // The message replaces the script window, and OkBtnClick still returned true: being unable to
    // list the database's users does not undo a save.
    EXPECT_EQ(scripts, 0);

    TZQuery q(Conexao());
    q.SQL().Add("SELECT FILUSU, CODUSU, CODEXT, PERMIS, USAZQB, EDIZQB, SIGNAT, NIVUSU, FILATV, CSENHA, VALSEN, MAIDAT,");
    q.SQL().Add("       (SELECT COUNT(*) FROM ZV_PAPXUSU X WHERE X.FILUSU = U.FILUSU AND X.CODUSU = U.CODUSU) AS PAPEIS");
    q.SQL().Add("  FROM ZV_USU U WHERE APEUSU = :A");
    q.ParamByName("A").SetAsString(apelido);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const QString permis = q.FieldByName("PERMIS").AsString();
    // PERMIS has one letter per permission, with number n at index n - 1: 2 is at index 1 and 32
    // at index 31. The length is asserted first because the lines below index into the string.
    ASSERT_EQ(permis.size(), 1000);
    EXPECT_EQ(permis[1], 'S');
    EXPECT_EQ(permis[31], 'N');
    EXPECT_EQ(permis[0], 'N') << "a role's permission stays the role's";
    EXPECT_EQ(q.FieldByName("USAZQB").AsString(), "T") << "the role's BI right sets the flag";
    EXPECT_EQ(q.FieldByName("EDIZQB").AsString(), "F");
    EXPECT_EQ(q.FieldByName("NIVUSU").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("FILATV").AsString(), "001");
    EXPECT_EQ(q.FieldByName("PAPEIS").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("CSENHA").AsString(), DigestoSenha(senha));
    EXPECT_FALSE(q.FieldByName("VALSEN").IsNull());
    // Branch 001 has table code 1: branch part 002.
    EXPECT_EQ(q.FieldByName("CODEXT").AsString(),
              GeraCodigoExterno(1, q.FieldByName("CODUSU").AsString().trimmed().toInt()));

    // The database login: created, never a superuser, and it takes the password.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1' AND rolcanlogin AND NOT rolsuper "
                                   "AND NOT rolcreaterole")
                        .arg(apelido))
                  .toInt(),
              1);
    // The strongest check of the login is to use it: the connection opens only if the role exists
    // and takes this password. The unique_ptr owns the returned connection.
    std::unique_ptr<TZConnection> como(ConectaBancoTeste(s_banco, apelido, senha));
    EXPECT_TRUE(como->Connected());

    // Logging in as the new user: his ticks and his role's rights, and the menus follow.
    QString fil, cod, permissoes;
    ASSERT_TRUE(AutenticaUsuario(apelido, senha, fil, cod, permissoes));
    // TemPermissao answers for the session, so the rights returned by the login must be set first.
    // Permission 1 is N in the user's own row yet granted here, which shows that the login joins
    // the role's rights to the user's.
    DefinePermissoesSessao(permissoes);
    EXPECT_TRUE(TemPermissao(2));
    EXPECT_TRUE(TemPermissao(1));
    EXPECT_TRUE(TemPermissao(400));
    EXPECT_FALSE(TemPermissao(32));
    QMenu menu;
    QAction* a7 = menu.addAction("sete");
    QAction* a8 = menu.addAction("oito");
    // The tag, not the caption, ties an action to a permission number. Qt creates actions enabled,
    // so the disabled a8 is the one that proves the menu was gone through.
    DefineTagAcao(a7, 2);
    DefineTagAcao(a8, 32);
    AplicaHabilitacaoMenu(&menu, PermissoesSessao);
    EXPECT_TRUE(a7->isEnabled());
    EXPECT_FALSE(a8->isEnabled());
}

TEST_F(CadastroUsuarios, CadaGravacaoEscreveSoOUsuarioAlterado)
{
    auto f = Abre();
    // A user shown and abandoned, then a new one: only the new row is written.
    auto antes = Linhas();
    Seleciona(*f, "CAIXA");
    // The abandoned user's fields are the same widgets the new one is typed into. A save still
    // aimed at CAIXA would turn its name into MARIA DA SILVA, which the checks below would catch.
    f->BtnDesfazClick();
    const QString apelido = NovoApelido();
    PreencheNovo(*f, apelido, "Kx7m2Pq9");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    auto depois = Linhas();
    EXPECT_EQ(Mudadas(antes, depois), QStringList{Chave(apelido)});
    EXPECT_EQ(Valor("SELECT NOMUSU FROM ZV_USU WHERE APEUSU = 'CAIXA'").toString(), "Operador de Caixa");

    // Edited: that row only.
    antes = depois;
    Seleciona(*f, "CAIXA");
    f->edE_MAIL->setText("caixa@loja.com.br");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    depois = Linhas();
    EXPECT_EQ(Mudadas(antes, depois), QStringList{Chave("CAIXA")});

    // Renamed: that row only, and its password stays.
    antes = depois;
    // The digest is read before the edit. Seleciona types no password, and a save with blank
    // password fields must keep the stored one.
    const QString csenha = Valor("SELECT CSENHA FROM ZV_USU WHERE APEUSU = " + QuotedStr(apelido)).toString();
    Seleciona(*f, apelido);
    f->edNOMUSU->setText("MARIA SOUZA");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    depois = Linhas();
    EXPECT_EQ(Mudadas(antes, depois), QStringList{Chave(apelido)});
    EXPECT_EQ(Valor("SELECT NOMUSU || '/' || CSENHA FROM ZV_USU WHERE APEUSU = " + QuotedStr(apelido)).toString(),
              "MARIA SOUZA/" + csenha);
}

TEST_F(CadastroUsuarios, LoginQueNaoPodeSerCriadoDesfazAGravacaoInteira)
{
    // A group role of the same name: the login cannot be created under it.
    const QString apelido = NovoApelido();
    // NOLOGIN makes this a role nobody can connect as, but the name is taken, so creating the
    // user's login fails after the form has passed its own validation.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(apelido));
    auto f = Abre();
    PreencheNovo(*f, apelido, "Kx7m2Pq9");
    const auto antes = Linhas();
    mensagens.clear();
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens[0].startsWith("Não foi possível alterar informações do Usuário no banco de dados")) << mensagens[0].toStdString();
    EXPECT_EQ(Linhas(), antes) << "neither the row nor the login";
    // The same connection serves the checks and later saves. A transaction left open would swallow
    // them, so a failed save has to end its own.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(f->edNOMUSU->text(), "MARIA DA SILVA");

    // The way cleared, the same OK saves both.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE \"%1\"").arg(apelido));
    mensagens.clear();
    // Nothing is typed again: the form must still be inserting and must have kept the password as
    // well, which the digest below confirms.
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT CSENHA FROM ZV_USU WHERE APEUSU = " + QuotedStr(apelido)).toString(), DigestoSenha("Kx7m2Pq9"));
    std::unique_ptr<TZConnection> como(ConectaBancoTeste(s_banco, apelido, "Kx7m2Pq9"));
    EXPECT_TRUE(como->Connected());
}

TEST_F(CadastroUsuarios, ApelidoComAspasOuLongoERecusado)
{
    auto f = Abre();
    // The nickname holds both a double quote and a semicolon. PostgreSQL takes no bound parameter
    // for a role name in CREATE ROLE, so such characters have to be refused before the login step.
    PreencheNovo(*f, "AB\"C;D", "Kx7m2Pq9");
    const auto antes = Linhas();
    mensagens.clear();
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle."));
    EXPECT_EQ(Linhas(), antes);
}

TEST_F(CadastroUsuarios, ValidacoesJuntasEDadosMantidos)
{
    // One way of spoiling a valid new user. altera runs after PreencheNovo has filled in
    // everything required, so whatever the form complains about comes from that change alone.
    struct Caso {
        const char* nome;
        std::function<void(TfrmUsuarios&)> altera;
        QStringList esperadas; // each must be in the one box
    };
    const std::vector<Caso> casos{
        {"apelido com número", [](TfrmUsuarios& f) { f.edAPEUSU->setText("1ABC"); },
         {"Apelido do usuário não deve começar com números."}},
        {"apelido reservado", [](TfrmUsuarios& f) { f.edAPEUSU->setText("ZELVAR"); },
         {"A palavra \"ZELVAR\" é de uso interno, não pode ser usada como apelido!"}},
        {"sem unidade nem parceiro",
         [](TfrmUsuarios& f) {
             // Two faults at once: both messages must arrive in a single box, since the loop
             // accepts exactly one.
             f.cbCODCTR->setCurrentIndex(-1);
             f.edCODCLI->clear();
         },
         {"Informe a Unidade de Negócios!", "Identifique qual seu código como parceiro!"}},
        {"parceiro de outro usuário",
         [](TfrmUsuarios& f) { f.edCODCLI->setText("2"); }, {"Código do parceiro já utilizado em outro usuário!"}},
        {"desconto sem a permissão 25", [](TfrmUsuarios& f) { f.edSUPMAX->setText("1.5"); },
         {"\"% Desconto Máximo Permitido para Supervisor\" deve ser igual a zero quando não possuir permissão \"25 - "
          "Supervisionar a pré-venda\"!"}},
        {"limite de compra e caixa",
         [](TfrmUsuarios& f) {
             // Each of these ticks makes another field compulsory: 72 the purchase limit, and 33
             // the account for cash differences.
             Marca(f, 72);
             Marca(f, 33);
         },
         {"Preencha Limite de Compra!", "Usuário caixa precisa ter conta para diferenças financeiras!"}},
        {"senha do e-mail curta", [](TfrmUsuarios& f) { f.edSNHPOP->setText("abc"); },
         {"Senha do E-mail deve ter no Mínimo 8 caracteres"}},
        {"hora inválida", [](TfrmUsuarios& f) { f.edHoras[1]->setText("8:75"); },
         {"Hora inválida no campo \"Tempo dedicada a projeto: Segunda\""}},
        {"senha fraca, sozinha", [](TfrmUsuarios& f) {
             // Both the password, 3 characters where 6 are needed, and the nickname are wrong. The
             // case asks for the password message.
             f.edSenha->setText("123");
             f.edAPEUSU->setText("1ABC");
         },
         {"A Senha deve ter no mínimo 6 caracteres!"}},
        {"apelido existente, sozinho", [](TfrmUsuarios& f) {
             // The unit is cleared as well, which gives the "Informe a Unidade" check below its
             // meaning: a taken nickname must end the validation before the missing unit is
             // reported.
             f.edAPEUSU->setText("GERENTE");
             f.cbCODCTR->setCurrentIndex(-1);
         },
         {"Apelido já cadastrado para outro usuário!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        // Each case gets a form of its own, so values spoiled by one case cannot reach the next.
        auto f = Abre();
        PreencheNovo(*f, QStringLiteral("TVALIDA"), QStringLiteral("Kx7m2Pq9"));
        c.altera(*f);
        // Read after altera, because several cases change the nickname. The comparison below is
        // with what stood in the field just before OK.
        const QString apelidoDigitado = f->edAPEUSU->text();
        EXPECT_FALSE(f->OkBtnClick());
        ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
        for (const QString& e : c.esperadas)
            EXPECT_TRUE(mensagens[0].contains(e)) << mensagens[0].toStdString();
        // Cases with two expected messages are left out, because one of them expects the missing
        // unit itself.
        if (c.esperadas.size() == 1) {
            EXPECT_FALSE(mensagens[0].contains("Informe a Unidade")) << "stops before the field rules";
        }
        // Nothing written, the typed values kept, still inserting.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_USU WHERE APEUSU = 'TVALIDA'").toInt(), 0);
        EXPECT_EQ(f->edAPEUSU->text(), apelidoDigitado);
        EXPECT_EQ(f->edNOMUSU->text(), "MARIA DA SILVA");
        EXPECT_TRUE(f->OkBtn->isEnabled());
        EXPECT_TRUE(f->ModoInclusaoUsuario);
    }
    // A duplicate nickname typed as a bound value: a quote does not change the query.
    mensagens.clear();
    auto f = Abre();
    // Pasted between quotes into the query, this text would read APEUSU = 'X' OR 'A'='A', true for
    // every row, and the form would report a taken nickname. Bound as a value it matches no user,
    // and the rule on punctuation answers instead.
    PreencheNovo(*f, QStringLiteral("X' OR 'A'='A"), QStringLiteral("Kx7m2Pq9"));
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("|").toStdString();
    EXPECT_FALSE(mensagens[0].contains("Apelido já cadastrado"));
    EXPECT_TRUE(mensagens[0].contains("não deve conter pontos, vírgulas ou espaços."));
}

TEST_F(CadastroUsuarios, PapeisDeUsuarioGravadoPorTransacoesDesfeitas)
{
    Conexao()->ExecSQL("INSERT INTO ZV_PAP (CODFIL, SEQUEN, DESPAP, PERMIS) VALUES ('001', 901, 'Compradores', "
                       "overlay(repeat('N', 1000) PLACING 'S' FROM 72 FOR 1))");
    // The role inserted above has an S at position 72 of 1000 letters and N elsewhere, so it
    // grants 72 and nothing else.
    auto f = Abre();
    Seleciona(*f, "CAIXA");
    ASSERT_TRUE(f->OkBtn->isEnabled());
    // CAIXA starts with a role that grants 1 and with a tick of its own on 40. As 72 comes from
    // neither, the purchase limit is closed.
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_TRUE(NoMarcado(f->TreeView, 40));
    EXPECT_FALSE(f->edLIMCOM->isEnabled());

    f->btIncluiPapelClick();
    // For a stored user the role is tried in the database and undone at once, while the form
    // remembers it. That is why the tree shows 72 although the count below is 0; the row is
    // written at OK.
    f->dbPapeisCloseUp("Compradores");
    EXPECT_EQ(NoPermissao(f->TreeView, 72)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_TRUE(f->edLIMCOM->isEnabled()) << "72 through a role opens the purchase limit";
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 901").toInt(), 0) << "the trial insert is rolled back";

    // 72 granted by the role needs the limit.
    mensagens.clear();
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("|").toStdString();
    EXPECT_TRUE(mensagens[0].contains("Preencha Limite de Compra!"));
    f->edLIMCOM->setText("2500");
    mensagens.clear();
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 901 AND CODUSU = '  2'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT LIMCOM FROM ZV_USU WHERE APEUSU = 'CAIXA'").toDouble(), 2500.0);

    // Removing the role: the picture goes, the row stays until the save.
    Seleciona(*f, "CAIXA");
    ASSERT_EQ(f->qrPapeisUSU->RecordCount(), 2);
    f->qrPapeisUSU->Locate("DESPAP", "Compradores");
    // RecNo counts from 1 and model rows from 0: a role found as record 2 is row 1 of the list.
    // Removal acts on the list's current row, so both must point to the same role.
    f->dbPapeis->setCurrentIndex(f->dbPapeis->model()->index(f->qrPapeisUSU->RecNo() - 1, 0));
    f->btExcluiPapelClick();
    // -1 is the value of a node with no role picture. Permission 1 keeps its picture because the
    // other role still grants it.
    EXPECT_EQ(NoPermissao(f->TreeView, 72)->data(0, PapelImagem).toInt(), -1);
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 901").toInt(), 1);
    mensagens.clear();
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 901").toInt(), 0);
    // The limit of 2500 was not cleared by hand. The save empties it because neither a tick nor a
    // role grants 72 any more.
    EXPECT_TRUE(Valor("SELECT LIMCOM FROM ZV_USU WHERE APEUSU = 'CAIXA'").isNull()) << "72 no longer granted";
}

TEST_F(CadastroUsuarios, NovoUsuarioDeDoisPapeisMostraSoOQueFica)
{
    Conexao()->ExecSQL("INSERT INTO ZV_PAP (CODFIL, SEQUEN, DESPAP, PERMIS) VALUES ('001', 902, 'Estoque', "
                       "overlay(repeat('N', 1000) PLACING 'S' FROM 90 FOR 1))");
    auto f = Abre();
    // This user has no row yet, so the pending roles exist only in the form. No password is
    // needed, as the test ends by undoing.
    PreencheNovo(*f, QStringLiteral("TDOISPAP"), QString());
    f->btIncluiPapelClick();
    f->dbPapeisCloseUp("Caixas");
    f->btIncluiPapelClick();
    f->dbPapeisCloseUp("Estoque");
    EXPECT_EQ(NoPermissao(f->TreeView, 90)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    f->qrPapeisUSU->Locate("DESPAP", "Caixas");
    // Caixas was added first and is removed first, so the picture for 90 must survive on the
    // strength of the later role alone, while 1 and 400 both go.
    f->dbPapeis->setCurrentIndex(f->dbPapeis->model()->index(f->qrPapeisUSU->RecNo() - 1, 0));
    f->btExcluiPapelClick();
    EXPECT_EQ(NoPermissao(f->TreeView, 90)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_EQ(NoPermissao(f->TreeView, 1)->data(0, PapelImagem).toInt(), -1);
    EXPECT_EQ(NoPermissao(f->TreeView, 400)->data(0, PapelImagem).toInt(), -1);
    f->BtnDesfazClick();
}

TEST_F(CadastroUsuarios, DesativacaoEReativacao)
{
    auto f = Abre();
    // Oneself: refused, SIGNAT as it was.
    FilialUsuario = "001";
    // The session is given CAIXA's own key, which makes the selected user and the logged-in one
    // the same.
    CodigoUsuario = "  2";
    Seleciona(*f, "CAIXA");
    // The sign carries the state: a negative SIGNAT is a deactivated user, and zero or more an
    // active one. CAIXA starts at 0.
    const qint64 antes = f->Usuario->FieldByName("SIGNAT").AsInteger();
    f->BtnDesativaClick();
    EXPECT_EQ(mensagens, QStringList{"Você não pode desativar a si mesmo."});
    EXPECT_EQ(f->Usuario->FieldByName("SIGNAT").AsInteger(), antes);
    f->BtnDesfazClick();
    // With the key cleared, the later refusals and changes can no longer come from the rule about
    // oneself.
    FilialUsuario.clear();
    CodigoUsuario.clear();

    // With an active subordinate: refused.
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILSUP = '001', CODSUP = '  2', SIGNAT = 1 WHERE APEUSU = 'LEGADO'");
    mensagens.clear();
    // LEGADO now names CAIXA as superior and is active with SIGNAT 1, the two conditions this
    // refusal is meant to show.
    Seleciona(*f, "CAIXA");
    f->BtnDesativaClick();
    EXPECT_EQ(mensagens, QStringList{"Este usuário não pode ser desativado pois há usuários subordinados a ele!"});
    f->BtnDesfazClick();
    Conexao()->ExecSQL("UPDATE ZV_USU SET FILSUP = NULL, CODSUP = NULL WHERE APEUSU = 'LEGADO'");

    // Deactivated and saved: the user can no longer log in.
    mensagens.clear();
    Seleciona(*f, "CAIXA");
    f->BtnDesativaClick();
    // isVisibleTo asks whether the label would show inside the form, so the answer does not depend
    // on the window itself being visible.
    EXPECT_TRUE(f->lbDesativado->isVisibleTo(f.get()));
    EXPECT_EQ(f->BtnDesativa->text(), "   &Ativa   ");
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_USU WHERE APEUSU = 'CAIXA'").toInt(), 0) << "nothing before OK";
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_LT(Valor("SELECT SIGNAT FROM ZV_USU WHERE APEUSU = 'CAIXA'").toInt(), 0);
    QString fil, cod, perm;
    // The same nickname and password are accepted after the reactivation below, so this refusal is
    // due to the negative SIGNAT and not to a wrong password.
    EXPECT_FALSE(AutenticaUsuario("CAIXA", "Tarvix25", fil, cod, perm));

    Seleciona(*f, "CAIXA");
    f->BtnDesativaClick();
    EXPECT_EQ(f->BtnDesativa->text(), "D&esativa");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    // Reactivating does not bring back the original 0; it stores a positive number.
    EXPECT_GT(Valor("SELECT SIGNAT FROM ZV_USU WHERE APEUSU = 'CAIXA'").toInt(), 0);
    EXPECT_TRUE(AutenticaUsuario("CAIXA", "Tarvix25", fil, cod, perm));
}

TEST_F(CadastroUsuarios, FalhaAoGravarAvisaEMantemAsEdicoes)
{
    ExecutaComoSuperusuario(s_banco, "ALTER TABLE zelvar.ZV_USU ADD CONSTRAINT CK_TESTE_NOME CHECK (NOMUSU <> 'PROIBIDO') NOT VALID");
    // NOT VALID makes PostgreSQL apply the new constraint to later writes without checking the
    // rows already stored. The form knows nothing of it, so the failure comes from the database
    // during the save.
    auto f = Abre();
    Seleciona(*f, "CAIXA");
    f->edNOMUSU->setText("PROIBIDO");
    f->edE_MAIL->setText("caixa@loja.com.br");
    mensagens.clear();
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("|").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Não foi possível gravar o usuário.")) << mensagens[0].toStdString();
    // PostgreSQL folds unquoted names to lower case, so the constraint is reported as
    // ck_teste_nome; ignoring case keeps the check independent of that.
    EXPECT_TRUE(mensagens[0].contains("ck_teste_nome", Qt::CaseInsensitive));
    EXPECT_EQ(f->edNOMUSU->text(), "PROIBIDO");
    EXPECT_EQ(f->edE_MAIL->text(), "caixa@loja.com.br");
    EXPECT_TRUE(f->OkBtn->isEnabled());
    // After an error PostgreSQL rejects every statement until the transaction is rolled back, so
    // without a rollback the query below would fail too.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("SELECT NOMUSU FROM ZV_USU WHERE APEUSU = 'CAIXA'").toString(), "Operador de Caixa");

    // Corrected and saved again.
    f->edNOMUSU->setText("OPERADORA");
    mensagens.clear();
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT NOMUSU || '/' || E_MAIL FROM ZV_USU WHERE APEUSU = 'CAIXA'").toString(),
              "OPERADORA/caixa@loja.com.br");
    ExecutaComoSuperusuario(s_banco, "ALTER TABLE zelvar.ZV_USU DROP CONSTRAINT CK_TESTE_NOME");
}

TEST_F(CadastroUsuarios, UsuarioSemLoginSoGanhaLoginComSenhaDigitada)
{
    QTemporaryDir dir;
    // A default password is configured on purpose. If the save fell back on it for a stored user,
    // a login would appear and CSENHA would change; the checks below rule out both.
    UsaSenhaPadrao(dir);
    const QString apelido = NovoApelido();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, CODEXT, PERMIS, SIGNAT, NIVUSU, "
                                      "FILCLI, CODCLI, CODCTR, SUPMAX) VALUES ('001', '    77', '%1', 'JOSE', '0000000077', "
                                      "repeat('N', 1000), 2, 1, '001', '   101', 1, 0)")
                           .arg(apelido));
    // The row is written straight to the table, past the form, which is how the user comes to have
    // a password but no database role.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_USU SET CSENHA = '%1' WHERE APEUSU = '%2'").arg(DigestoSenha("Tarvix25"), apelido));
    auto f = Abre();
    // Only the name changes: the user's password stays, and the administrator is told why
    // no login was made.
    Seleciona(*f, apelido);
    ASSERT_TRUE(f->OkBtn->isEnabled());
    f->edNOMUSU->setText("JOSE DA SILVA");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMUSU || '/' || CSENHA FROM ZV_USU WHERE APEUSU = '%1'").arg(apelido)).toString(),
              "JOSE DA SILVA/" + DigestoSenha("Tarvix25"));
    // Looked for within the list, because the save can add other messages, such as the one from
    // the script step.
    EXPECT_TRUE(mensagens.contains(QStringLiteral("O usuário %1 não tem login no banco de dados. Informe uma senha para criá-lo.").arg(apelido)))
        << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(apelido)).toInt(), 0);

    // A typed password makes the login, with that password on both sides.
    Seleciona(*f, apelido);
    f->edSenha->setText("Kx7m2Pq9");
    f->edConfirma->setText("Kx7m2Pq9");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    DefineArquivoConfiguracaoSeguranca(QString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CSENHA FROM ZV_USU WHERE APEUSU = '%1'").arg(apelido)).toString(), DigestoSenha("Kx7m2Pq9"));
    std::unique_ptr<TZConnection> como(ConectaBancoTeste(s_banco, apelido, "Kx7m2Pq9"));
    EXPECT_TRUE(como->Connected());
}

// A new user saved without a typed password gets the configured default, already expired:
// the first login asks for a new one, whether or not the site lets passwords expire, and the
// password the user then chooses is valid as usual.
TEST_F(CadastroUsuarios, NovoUsuarioSemSenhaRecebeAPadraoVencida)
{
    QTemporaryDir dir;
    UsaSenhaPadrao(dir);
    const QString apelido = NovoApelido();
    auto f = Abre();
    PreencheNovo(*f, apelido, QString());
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CSENHA FROM ZV_USU WHERE APEUSU = '%1'").arg(apelido)).toString(), DigestoSenha("Pz8w4Rt6"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_USU WHERE APEUSU = '%1' AND VALSEN < AGORA()").arg(apelido)).toInt(), 1);
    // The expiry belongs to the register, not to the role: the database accepts the default
    // password although VALSEN has already passed.
    std::unique_ptr<TZConnection> como(ConectaBancoTeste(s_banco, apelido, "Pz8w4Rt6"));
    EXPECT_TRUE(como->Connected());

    // The values are pasted into the UPDATE as SQL, so NULL really empties the setting. It comes
    // last, which leaves expiry off for the first change of password below; the second runs with
    // 90 days.
    for (const char* expira : {"90", "NULL"}) {
        SCOPED_TRACE(expira);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET EXPIRAR_SENHA = %1").arg(expira));
        EXPECT_TRUE(VerificaSenhaExpirada(apelido)) << "the default asks for a new password at the first login";
    }
    // The user's own password: valid, with or without expiry.
    EXPECT_EQ(AlteraSenhaSistema(apelido, "Kx7m2Pq9"), QString());
    // AlteraSenhaSistema returns an empty string when it has no error to report. Its change must
    // also renew the validity, or the expired default date would still count.
    EXPECT_FALSE(VerificaSenhaExpirada(apelido));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET EXPIRAR_SENHA = 90");
    EXPECT_EQ(AlteraSenhaSistema(apelido, "Vb3n8Lw2"), QString());
    EXPECT_FALSE(VerificaSenhaExpirada(apelido));
    DefineArquivoConfiguracaoSeguranca(QString());
}

TEST_F(CadastroUsuarios, ProprioUsuarioSemDireitosNaoAlteraSeusDados)
{
    // CAIXA (level 1, without permission 4) sees only his row.
    ApelidoUsuario = "CAIXA";
    FilialUsuario = "001";
    CodigoUsuario = "  2";
    // The session is set before the form opens, because the form limits its rows to what this user
    // may see; the single record below shows it.
    NivelUsuario = 1;
    QString p(1000, 'N');
    // Index 39 is permission 40. Permission 4, at index 3, stays N.
    p[39] = 'S';
    DefinePermissoesSessao(p);
    auto f = Abre();
    EXPECT_EQ(f->Usuario->RecordCount(), 1);
    Seleciona(*f, "CAIXA");
    EXPECT_FALSE(f->edNOMUSU->isEnabled());
    EXPECT_TRUE(f->edSenha->isEnabled());
    // setText changes a field whether or not the user could reach it, so the refusal has to come
    // from the save itself and not just from disabled widgets.
    f->edE_MAIL->setText("eu@loja.com.br");
    EXPECT_FALSE(f->OkBtnClick());
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("|").toStdString();
    EXPECT_TRUE(mensagens[0].contains("Usuário não tem permissão para realizar alteração!"));
    f->BtnDesfazClick();
}

TEST_F(CadastroUsuarios, EstruturaContaGerencialEPastaBI)
{
    // The demo chart's groups are listed too; the parent keys are the database's.
    const int grupos = Valor("SELECT COUNT(*) FROM ZV_ECT").toInt();
    // The groups are counted before these three are added, which lets the expected total below
    // hold whatever the table already has.
    Conexao()->ExecSQL("INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT, FILECT, SEQECT) VALUES ('001', 1, 'RAIZ', NULL, NULL), "
                       "('001', 2, 'FILHO', '001', 1), ('001', 3, 'OUTRA RAIZ', NULL, NULL)");
    Conexao()->ExecSQL("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES ('001', 50, 'G', 'RATEIO', 'R'), "
                       "('001', 51, 'G', 'RECEITA', '+')");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET TIPCCC_RAT = 'X'");
    // Stands in for the folder dialog: it fills in the path and returns true, as if a folder had
    // been chosen. It stays in force until it is reset with nullptr.
    DefineRespostaLocalizaDiretorio([](QString& pasta) {
        pasta = "/dados/bi";
        return true;
    });
    auto f = Abre();
    EXPECT_FALSE(f->cbCtaGer->isHidden());
    EXPECT_EQ(f->cbCtaGer->findText("RECEITA", Qt::MatchEndsWith), -1) << "accounts used as + are not managerial";
    // The groups already there, the three inserted here and one entry that is no group.
    ASSERT_EQ(f->cbEstrutura->count(), grupos + 4);
    // findText matches the whole text by default, so this finds RAIZ and not OUTRA RAIZ.
    const int raiz = f->cbEstrutura->findText("RAIZ");
    ASSERT_GT(raiz, 0);
    // The numbers run 3, 1, 2 down the list: roots go by title, each followed by its children,
    // which are indented by three spaces.
    EXPECT_EQ(f->cbEstrutura->itemText(raiz - 1), "OUTRA RAIZ") << "roots in title order";
    EXPECT_EQ(f->cbEstrutura->itemText(raiz + 1), "   FILHO") << "a child under its parent";
    Seleciona(*f, "CAIXA");
    EXPECT_FALSE(f->edPATZQB->isEnabled());
    Marca(*f, 400);
    EXPECT_TRUE(f->edPATZQB->isEnabled());
    // The folder button goes through the scripted answer above, so the path arrives without a
    // dialog on the screen.
    f->btPATZQB->click();
    EXPECT_EQ(f->edPATZQB->text(), "/dados/bi");
    f->cbEstrutura->setCurrentIndex(raiz + 1);
    // The accounts are listed as code and title.
    const QString rateio = Valor("SELECT COD_TITCTA('001', '        50')").toString();
    ASSERT_TRUE(rateio.endsWith(" - RATEIO")) << rateio.toStdString();
    // A text not in the list would give -1 and empty the combo, and the stored account checked
    // below would then be missing.
    f->cbCtaGer->setCurrentIndex(f->cbCtaGer->findText(rateio));
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    DefineRespostaLocalizaDiretorio(nullptr);
    // One string checks seven columns, and a NULL in any of them would make the whole of it NULL.
    // The sequence numbers are padded to ten characters, and the double slash is the separator
    // followed by the slash that begins the path.
    EXPECT_EQ(Valor("SELECT FILECT || '/' || SEQECT || '/' || FILGER || '/' || SEQGER || '/' || TIPGER || '/' || PATZQB || '/' || "
                    "USAZQB FROM ZV_USU WHERE APEUSU = 'CAIXA'")
                  .toString(),
              "001/         2/001/        50/G//dados/bi/T");
    // Loading the user again tests the other direction: the stored keys must lead back to the same
    // entries in both combos.
    Seleciona(*f, "CAIXA");
    EXPECT_EQ(f->cbEstrutura->currentIndex(), raiz + 1);
    EXPECT_EQ(f->cbCtaGer->currentText(), rateio);
}

TEST_F(CadastroUsuarios, ProprioUsuarioTrocaSoASenha)
{
    const QString apelido = NovoApelido();
    ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Tarvix25'").arg(apelido));
    // The role made above and this row start with the same password, so the test can tell whether
    // the change reaches both.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, CODEXT, PERMIS, SIGNAT, NIVUSU, FILCLI, "
                                      "CODCLI, CODCTR, SUPMAX, CSENHA) VALUES ('001', '    77', '%1', 'JOSE', '0000000077', "
                                      "repeat('N', 1000), 2, 1, '001', '   101', 1, 0, '%2')")
                           .arg(apelido, DigestoSenha("Tarvix25")));
    ApelidoUsuario = apelido;
    FilialUsuario = "001";
    CodigoUsuario = "    77";
    NivelUsuario = 1;
    // Every permission is N and the level is 1, yet the save below succeeds, because the password
    // is all that changes. A changed e-mail is refused for such a user.
    DefinePermissoesSessao(QString(1000, 'N'));
    auto f = Abre();
    Seleciona(*f, apelido);
    ASSERT_TRUE(f->edSenha->isEnabled());
    f->edSenha->setText("Kx7m2Pq9");
    f->edConfirma->setText("Kx7m2Pq9");
    ASSERT_TRUE(f->OkBtnClick()) << mensagens.join('|').toStdString();
    QString fil, cod, perm;
    // The register checks the digest in CSENHA and the connection below checks the role's
    // password; both must have moved to the new one.
    EXPECT_TRUE(AutenticaUsuario(apelido, "Kx7m2Pq9", fil, cod, perm));
    std::unique_ptr<TZConnection> como(ConectaBancoTeste(s_banco, apelido, "Kx7m2Pq9"));
    EXPECT_TRUE(como->Connected());
}

TEST_F(CadastroUsuarios, BotaoDoParceiroUsaAPesquisaDeParceiros)
{
    auto f = Abre();
    f->BtnNovoClick();
    int mostrada = 0;
    // The script runs in place of the person when the search window opens, and the counter shows
    // that it opened exactly once. Both are reached by reference, so the script is removed right
    // after the click.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++mostrada;
        EXPECT_EQ(d.windowTitle(), "Pesquisa Parceiro");
        d.Digita("edNomeInicia", "MARIA");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_Return);
    });
    f->btParceiro->click();
    DefineRoteiroPesquisas(nullptr);
    EXPECT_EQ(mostrada, 1);
    // The chosen partner fills the code without padding, the branch and the name, as typing and
    // confirming it does in PreencheNovo.
    EXPECT_EQ(f->edCODCLI->text(), "100");
    EXPECT_EQ(f->cbFILCLI->currentData().toString(), "001");
    EXPECT_EQ(f->lbNOMCLI->text(), "MARIA DA SILVA");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    delete frmAchaPar;
}
