// The roles register, the roles' users and the copy of a user's permissions, on the demo
// company: role "Caixas" (permissions 1 and 400) held by CAIXA.
#include "AdminTeste.h"
#include "ZVFCDPAP.h"
#include "ZVFCOPUSU.h"
#include "ZVFGRPAP.h"
#include "ZVUArvorePermissoes.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {
class Papeis : public AdminTeste {
protected:
    static QString Permis(const QString& despap, const char* coluna = "PERMIS")
    {
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT %1 AS P FROM ZV_PAP WHERE DESPAP = :D").arg(QString::fromLatin1(coluna)));
        q.ParamByName("D").SetAsString(despap);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<nenhum>") : q.FieldByName("P").AsString();
    }
    static void Escolhe(TfrmCadastraPapeis& f, const QString& papel)
    {
        f.luPapeis->setEditText(papel);
        f.luPapeisExit();
    }
};
} // namespace

TEST_F(Papeis, NovoPapelGravaAsDuasArvoresEMantemOResto)
{
    TfrmCadastraPapeis f;
    f.show();
    EXPECT_EQ(NoPermissao(f.TreeViewPermis, 400), nullptr) << "no BI branch in the roles' trees";
    EXPECT_TRUE(NoPermissao(f.TreeViewPermis, 72)->text(0).startsWith("0072 - "));
    // Novo right after showing "Caixas" proposes its permissions.
    Escolhe(f, "Caixas");
    ASSERT_TRUE(f.btOK->isEnabled());
    EXPECT_TRUE(NoMarcado(f.TreeViewPermis, 1));
    f.btNovoClick();
    EXPECT_TRUE(NoMarcado(f.TreeViewPermis, 1));
    EXPECT_FALSE(f.luPapeis->isEnabled());
    NoPermissao(f.TreeViewPermis, 72)->setCheckState(0, Qt::Checked);
    NoPermissao(f.TreeViewPeraut, 40)->setCheckState(0, Qt::Checked);
    f.btOKClick();
    EXPECT_EQ(mensagens, QStringList{"Defina uma descrição para o papel."});
    f.DBDESPAP->setText("COMPRADORES");
    mensagens.clear();
    f.btOKClick();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString permis = Permis("COMPRADORES");
    ASSERT_EQ(permis.size(), 1000);
    EXPECT_EQ(permis[0], 'S');
    EXPECT_EQ(permis[71], 'S');
    EXPECT_EQ(permis[399], 'N') << "a new role takes only what the tree shows";
    const QString peraut = Permis("COMPRADORES", "PERAUT");
    EXPECT_EQ(peraut.size(), 1000);
    EXPECT_EQ(peraut.count('S'), 1);
    EXPECT_EQ(peraut[39], 'S');
    EXPECT_EQ(Valor("SELECT CODFIL FROM ZV_PAP WHERE DESPAP = 'COMPRADORES'").toString(), "001");
    EXPECT_TRUE(f.luPapeis->isEnabled());
    EXPECT_FALSE(f.btOK->isEnabled());

    // The same description again: refused before anything is written.
    f.btNovoClick();
    f.DBDESPAP->setText("COMPRADORES");
    f.btOKClick();
    EXPECT_EQ(mensagens, QStringList{"Descrição do papel já existe."});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAP WHERE DESPAP = 'COMPRADORES'").toInt(), 1);
    f.btDesfazClick();
    EXPECT_EQ(perguntas, QStringList{"Dados alterados. Deseja abandonar alterações ?"});
}

TEST_F(Papeis, CommitRecusadoMantemAsEdicoesParaOSegundoOK)
{
    // A rule the server checks only at commit time.
    ExecutaComoSuperusuario(s_banco, "CREATE FUNCTION zelvar.teste_recusa_papel() RETURNS trigger AS $$ BEGIN "
                                     "IF NEW.DESPAP = 'PROIBIDO' THEN RAISE EXCEPTION 'papel recusado no commit'; END IF; "
                                     "RETURN NEW; END $$ LANGUAGE plpgsql");
    ExecutaComoSuperusuario(s_banco, "CREATE CONSTRAINT TRIGGER teste_recusa_papel AFTER INSERT OR UPDATE ON zelvar.ZV_PAP "
                                     "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION zelvar.teste_recusa_papel()");
    TfrmCadastraPapeis f;
    f.show();
    Escolhe(f, "Caixas");
    NoPermissao(f.TreeViewPermis, 72)->setCheckState(0, Qt::Checked);
    f.DBDESPAP->setText("PROIBIDO");
    f.btOKClick();
    ASSERT_EQ(mensagens, QStringList{"Problemas na Gravação do Papel!"});
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAP WHERE DESPAP = 'Caixas'").toInt(), 1);
    EXPECT_TRUE(f.btOK->isEnabled()) << "the window stays in editing";
    EXPECT_TRUE(NoMarcado(f.TreeViewPermis, 72));

    // Corrected: the second OK saves the edits of the first.
    f.DBDESPAP->setText("CAIXAS DA LOJA");
    mensagens.clear();
    f.btOKClick();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Permis("CAIXAS DA LOJA")[71], 'S');
    EXPECT_EQ(Permis("CAIXAS DA LOJA")[0], 'S');

    // A transaction the window did not open is neither committed nor rolled back by it.
    Conexao()->StartTransaction();
    Conexao()->ExecSQL("UPDATE ZV_PAP SET PERAUT = NULL WHERE DESPAP = 'CAIXAS DA LOJA'");
    Escolhe(f, "CAIXAS DA LOJA");
    f.DBDESPAP->setText("PROIBIDO");
    f.btOKClick();
    f.btDesfazClick();
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();
    ExecutaComoSuperusuario(s_banco, "DROP TRIGGER teste_recusa_papel ON zelvar.ZV_PAP");
    ExecutaComoSuperusuario(s_banco, "DROP FUNCTION zelvar.teste_recusa_papel()");
}

TEST_F(Papeis, CopiaPermissoesDeUmUsuarioEExclusao)
{
    Conexao()->ExecSQL("INSERT INTO ZV_PAP (CODFIL, SEQUEN, DESPAP, PERMIS, PERAUT) VALUES ('001', 903, 'VAZIO', "
                       "repeat('N', 300), overlay(repeat('N', 1000) PLACING 'S' FROM 5 FOR 1))");
    TfrmCadastraPapeis f;
    f.show();
    Escolhe(f, "VAZIO");
    // The picker: a typed name is a bound value; an unknown one leaves it open.
    {
        TfrmCopiaPermisUsuario p;
        p.FormShow();
        EXPECT_GE(p.cbUsuario->findText("CAIXA"), 0);
        p.cbUsuario->setEditText("X' OR 'A'='A");
        p.btOkClick();
        EXPECT_TRUE(p.Permissoes().isEmpty());
        p.cbUsuario->setEditText("");
        p.btOkClick();
        EXPECT_EQ(mensagens, QStringList{"Informe o usuário!"});
        p.cbUsuario->setEditText("CAIXA");
        p.btOkClick();
        EXPECT_EQ(p.Permissoes(), Valor("SELECT PERMIS FROM ZV_USU WHERE APEUSU = 'CAIXA'").toString());
        f.EscolhePermissoesUsuario = [s = p.Permissoes()] { return s; };
    }
    f.btCopiarClick();
    EXPECT_TRUE(NoMarcado(f.TreeViewPermis, 40));
    EXPECT_TRUE(NoMarcado(f.TreeViewPeraut, 5)) << "automatic permissions are not copied";
    f.btOKClick();
    const QString permis = Permis("VAZIO");
    EXPECT_EQ(permis.size(), 1000);
    EXPECT_EQ(permis[39], 'S');
    EXPECT_EQ(permis[240], 'S');
    EXPECT_EQ(permis.count('S'), 2);
    EXPECT_EQ(Permis("VAZIO", "PERAUT")[4], 'S');

    // Deleting: a role with users is refused; one without goes.
    mensagens.clear();
    Escolhe(f, "Caixas");
    f.btExcluirClick();
    EXPECT_EQ(perguntas, QStringList{"Tem certeza que deseja excluir o papel Caixas?"});
    EXPECT_EQ(mensagens, QStringList{"Papel não pode ser excluído. Há usuário(s) vinculado(s) a este papel!"});
    Conexao()->ExecSQL("INSERT INTO ZV_PRJXPAP VALUES ('001', 1, '001', 903)");
    f.btDesfazClick();
    Escolhe(f, "VAZIO");
    mensagens.clear();
    f.btExcluirClick();
    EXPECT_EQ(mensagens, QStringList{"Papel não pode ser excluído. Há projeto(s) vinculado(s) a este papel!"});
    Conexao()->ExecSQL("DELETE FROM ZV_PRJXPAP");
    mensagens.clear();
    f.btExcluirClick();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAP WHERE DESPAP = 'VAZIO'").toInt(), 0);
}

TEST_F(Papeis, UsuariosDoPapel)
{
    TfrmPapeis f;
    f.show();
    f.luPapeis->setEditText("Inexistente");
    f.luPapeisExit();
    EXPECT_EQ(mensagens, QStringList{"Papel não localizado."});
    mensagens.clear();
    f.luPapeis->setEditText("Caixas");
    f.luPapeisExit();
    ASSERT_TRUE(f.btOK->isEnabled());
    ASSERT_EQ(f.qrPapUsu->RecordCount(), 1);
    // CAIXA again: refused, the extra row goes.
    f.btAdicionausuClick();
    f.luUsuarioCloseUp("CAIXA");
    EXPECT_EQ(mensagens, QStringList{"Usuário já esta vinculado a este papel."});
    EXPECT_EQ(f.qrPapUsu->RecordCount(), 1);
    f.btAdicionausuClick();
    f.luUsuarioCloseUp("LEGADO");
    f.btAdicionausuClick(); // left empty: dropped on save
    EXPECT_EQ(Valor("SELECT USAZQB FROM ZV_USU WHERE APEUSU = 'LEGADO'").toString(), "F");
    ASSERT_TRUE(f.btOKClick());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 900").toInt(), 2);
    EXPECT_EQ(Valor("SELECT USAZQB FROM ZV_USU WHERE APEUSU = 'LEGADO'").toString(), "T") << "BI flags of the role's users";
    EXPECT_FALSE(f.btOK->isEnabled());

    // Removing CAIXA recomputes his BI flags, and LEGADO still logs in with the role's rights.
    f.luPapeis->setEditText("Caixas");
    f.luPapeisExit();
    ASSERT_TRUE(f.qrPapUsu->Locate("APEUSU", "CAIXA"));
    f.btApagausuClick();
    ASSERT_TRUE(f.btOKClick());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAPXUSU WHERE SEQPAP = 900 AND CODUSU = '  2'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT USAZQB FROM ZV_USU WHERE APEUSU = 'CAIXA'").toString(), "F");
    EXPECT_EQ(Valor("SELECT substr(PERMISSOESUSUARIO('001', '  2'), 1, 1)").toString(), "N");
}

TEST_F(Papeis, JanelasAbremPeloNomeDoMenu)
{
    struct Caso {
        const char* nome;
        const char* objeto;
    };
    for (const Caso& c : {Caso{"frmUsuarios", "frmUsuarios"}, Caso{"frmcadastrapapeis", "frmCadastraPapeis"},
                          Caso{"frmpapeis", "frmPapeis"}, Caso{"frmAlterarSenha", "frmAlterarSenha"}}) {
        ASSERT_TRUE(JanelaRegistrada(c.nome)) << c.nome;
        std::unique_ptr<QWidget> w(FabricaJanela(c.nome)(nullptr));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.objeto);
    }
}

TEST_F(Papeis, EscFechaSoAJanelaDaAreaDeTrabalho)
{
    // Esc on a window without pending edits closes that window, never the main window.
    for (const char* nome : {"frmUsuarios", "frmcadastrapapeis", "frmpapeis"}) {
        QMainWindow principal;
        auto* area = new QMdiArea(&principal);
        principal.setCentralWidget(area);
        principal.show();
        QWidget* w = FabricaJanela(nome)(nullptr);
        QPointer<QMdiSubWindow> sub = area->addSubWindow(w);
        sub->show();
        QApplication::processEvents();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        QApplication::processEvents();
        EXPECT_TRUE(principal.isVisible()) << nome;
        EXPECT_TRUE(sub.isNull() || !sub->isVisible()) << nome;
    }
}
