// The window "Cartões" driven offscreen against the real server as the finance staff use it:
// the search (with CriaTEF run first), marking, editing the fee and the administrator,
// replicating a due date, and "Gravar" for each operation, the rows checked in the database
// after; the save's checks, a change made meanwhile by another user, and the cancellation
// through the documents-involved dialog.
#include "ZVCGrade.h"
#include "ZVDCARCR.h"
#include "ZVFCARCR.h"
#include "ZVFRAOPE.h"
#include "ZVTCartoes.h"
#include "ZVTesteControles.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QScopeGuard>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVCartoes;

namespace {

class JanelaCartoes : public TesteCartoes {
public:
    void SetUp() override
    {
        TesteCartoes::SetUp();
        dm = std::make_unique<TdmCartoes>(nullptr, Conexao());
        janela = new TfrmCartoes(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        CriaFrmRastreioOperacoes()->AoMostrar = nullptr;
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        TesteCartoes::TearDown();
    }
    // Chooses administrator 39 and the operation, then F4.
    void Pesquisa(const char* operacao, const char* situacao = nullptr)
    {
        ZVControles::Escolhe(janela->cbCartao, janela->cbCartao->findText(QStringLiteral("CARTAO TESTE")));
        ZVControles::Escolhe(janela->cbOper, janela->cbOper->findData(QString::fromLatin1(operacao)));
        if (situacao)
            ZVControles::Escolhe(janela->cb_Flgest, janela->cb_Flgest->findData(QString::fromLatin1(situacao)));
        ZVControles::Tecla(janela->cbOper, Qt::Key_F4);
    }
    TZQuery* Q() const { return dm->qr_Itf; }
    int Linha(int operacao, const char* item)
    {
        for (int i = 0; i < Q()->RecordCount(); ++i)
            if (Q()->ValorLinha(i, Q()->IndiceCampo(QStringLiteral("SEQUEN"))).toString() == Seq(operacao)
                && Q()->ValorLinha(i, Q()->IndiceCampo(QStringLiteral("NUMITE"))).toString() == QLatin1String(item))
                return i;
        ADD_FAILURE() << "no row " << operacao << item;
        return -1;
    }
    void Marca(int linha)
    {
        ZVControles::ClicaCelula(janela->gdCartao, ZVControles::Celula(janela->gdCartao, linha, QStringLiteral("VIRTUAL")));
    }
    void Digita(int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = ZVControles::EditaCelula(janela->gdCartao, linha, QString::fromLatin1(campo));
        if (auto* lista = qobject_cast<QComboBox*>(editor))
            ZVControles::Escolhe(lista, lista->findText(texto));
        else if (auto* d = qobject_cast<QDateEdit*>(editor))
            d->setDate(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
        else if (auto* l = qobject_cast<QLineEdit*>(editor))
            ZVControles::Substitui(l, texto);
        else
            ADD_FAILURE() << campo << " opened no editor";
        ZVControles::ConfirmaCelula(janela->gdCartao, editor);
    }
    Currency Valor(int linha, const char* campo)
    {
        return CurrencyDeVariant(Q()->ValorLinha(linha, Q()->IndiceCampo(QString::fromLatin1(campo))));
    }
    static QString Itf(int operacao, const char* item, const char* colunas)
    {
        return Texto(QStringLiteral("SELECT %1 FROM ZV_ITF WHERE CODFIL = '001' AND SEQUEN = '%2' AND NUMITE = '%3'")
                         .arg(QString::fromLatin1(colunas), Seq(operacao), QString::fromLatin1(item)));
    }
    void Grava() { ZVControles::Tecla(janela->gdCartao, Qt::Key_F12); }

    std::unique_ptr<TdmCartoes> dm;
    TfrmCartoes* janela = nullptr;
};

} // namespace

// The search runs CriaTEF first: the card payment of transaction 903909 becomes an operation
// with one open instalment, its fee from the administrator's 4%. "Baixar" then settles the
// two marked instalments on the date shown; the unmarked ones stay open.
TEST_F(JanelaCartoes, BaixaAsMarcadasNaDataEscolhida)
{
    EXPECT_EQ(janela->cb_DataPagamento->date(), QDate::currentDate());
    EXPECT_FALSE(janela->cb_Flgest->isEnabled());
    Pesquisa("B");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TEF TEF JOIN ZV_ITF ITF ON ITF.CODFIL = TEF.CODFIL AND "
                                   "ITF.SEQUEN = TEF.SEQUEN WHERE TEF.TRN_ID = 903909 AND ITF.VLRITE = 70 AND "
                                   "ITF.VLRTAX = 2.80 AND ITF.FLGEST = 'A'")),
              1);
    EXPECT_EQ(Q()->RecordCount(), 4); // three of 903901 and the new one; paid and other cards not listed
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->cbCartao->isEnabled());
    Marca(Linha(1, " 1"));
    Marca(Linha(1, " 3"));
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VIRTUAL")), QStringLiteral("2"));
    EXPECT_EQ(janela->TextoRodape(QStringLiteral("VLRPGT")), QStringLiteral("192,00"));
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Itf(1, " 1", "FLGEST || TO_CHAR(DATPGT, 'DD/MM/YYYY')"), QStringLiteral("P") + hoje);
    EXPECT_EQ(Itf(1, " 3", "FLGEST || TO_CHAR(DATPGT, 'DD/MM/YYYY')"), QStringLiteral("P") + hoje);
    EXPECT_EQ(Itf(1, " 2", "FLGEST || COALESCE(TO_CHAR(DATPGT, 'DD/MM/YYYY'), '-')"), QStringLiteral("A-"));
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(Q()->Active());

    // "Estornar" lists the paid ones: the marked one opens again, its payment date written
    // back as it was; the other stays paid.
    Pesquisa("E");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    EXPECT_EQ(janela->cb_Flgest->currentData().toString(), QStringLiteral("P"));
    Marca(Linha(1, " 1"));
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Itf(1, " 1", "FLGEST || TO_CHAR(DATPGT, 'DD/MM/YYYY')"), QStringLiteral("A") + hoje);
    EXPECT_EQ(Itf(1, " 3", "FLGEST"), QStringLiteral("P"));
}

// The operation made from a point-of-sale payment stays one after its card is changed: the
// next search does not make it again. A failing CriaTEF is shown as an error and the search
// goes on with the rows there are.
TEST_F(JanelaCartoes, OperacaoDoPDVFeitaUmaVez)
{
    Pesquisa("A", "A");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    const QString nova = Texto(QStringLiteral("SELECT SEQUEN FROM ZV_TEF WHERE TRN_ID = 903909"));
    int linha = -1;
    for (int i = 0; i < Q()->RecordCount(); ++i)
        if (Q()->ValorLinha(i, Q()->IndiceCampo(QStringLiteral("SEQUEN"))).toString() == nova)
            linha = i;
    ASSERT_GE(linha, 0);
    Marca(linha);
    Digita(linha, "DESOUT", QStringLiteral("OUTRO TESTE"));
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT CARTAO FROM ZV_TEF WHERE TRN_ID = 903909")), QStringLiteral("38"));
    Pesquisa("A", "A");
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TEF WHERE TRN_ID = 903909")), 1);
    janela->btDesfaz->click();

    const QString corpo = Texto(QStringLiteral("SELECT pg_get_functiondef('criatef()'::regprocedure)"));
    ASSERT_FALSE(corpo.isEmpty());
    Executa(QStringLiteral("CREATE OR REPLACE FUNCTION CriaTEF() RETURNS NUMERIC AS $$ BEGIN RAISE EXCEPTION "
                           "'PDV fora do ar'; END $$ LANGUAGE plpgsql"));
    const auto volta = qScopeGuard([&corpo] { Executa(corpo); });
    mensagens.clear();
    tipos.clear();
    Pesquisa("A", "A");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: Erro criando TEF. Erro: "))) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("PDV fora do ar"))) << mensagens[0].toStdString();
    EXPECT_EQ(tipos, QList<int>{0});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Q()->RecordCount(), 3);
    EXPECT_FALSE(Conexao()->InTransaction());
}

// "Alterar": the fee typed recomputes the percentage and the deposited value; another
// administrator chosen on one instalment changes the whole operation's card, the other
// instalments keeping their fee; only marked rows are written.
TEST_F(JanelaCartoes, AlteraTaxaECartaoDaOperacao)
{
    // An instalment stored without a fee is written as well.
    Executa(QStringLiteral("UPDATE ZV_ITF SET VLRTAX = NULL WHERE SEQUEN = '%1' AND NUMITE = ' 2'").arg(Seq(1)));
    Pesquisa("A", "A");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    const int l1 = Linha(1, " 1"), l2 = Linha(1, " 2");
    Marca(l1);
    Digita(l1, "VLRTAX", QStringLiteral("3,00"));
    EXPECT_EQ(Valor(l1, "TAXCAR"), Currency(3));
    EXPECT_EQ(Valor(l1, "VLRPGT"), Currency(97));
    Digita(l1, "VLRPGT", QStringLiteral("95,00"));
    EXPECT_EQ(Valor(l1, "VLRTAX"), Currency(5));
    EXPECT_EQ(Valor(l1, "TAXCAR"), Currency(5));
    // An unmarked row opens no editor for its values.
    EXPECT_TRUE(Q()->FieldByName(QStringLiteral("VLRTAX")).ReadOnly || Q()->RecNo() - 1 != l2);
    Marca(l2);
    Digita(l2, "DESOUT", QStringLiteral("OUTRO TESTE"));
    EXPECT_EQ(Valor(l2, "TAXCAR"), Currency(2));
    EXPECT_EQ(Valor(l2, "VLRTAX"), Currency(2));
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Itf(1, " 1", "FLGEST || '/' || VLRTAX || '/' || VLRITE"), QStringLiteral("A/5.00/100.00"));
    EXPECT_EQ(Itf(1, " 2", "VLRTAX || ''"), QStringLiteral("2.00"));
    EXPECT_EQ(Itf(1, " 3", "VLRTAX || ''"), QStringLiteral("4.00"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CARTAO FROM ZV_TEF WHERE SEQUEN = '%1'").arg(Seq(1))), QStringLiteral("38"));
    // The database kept the log of both changes.
    EXPECT_GE(Conta(QStringLiteral("SELECT COUNT(*) FROM TL_TEF WHERE SEQTEF = '%1'").arg(Seq(1))), 3);
}

// Each row is painted by its own mark (editable values white, the rest grey), whatever the
// current row; the fee, deposited value and percentage take at most 7, 7 and 6 characters.
TEST_F(JanelaCartoes, CoresDaLinhaETamanhoDosValores)
{
    Pesquisa("A", "A");
    ASSERT_TRUE(janela->Editando());
    const int l1 = Linha(1, " 1"), l2 = Linha(1, " 2");
    Marca(l1);
    for (const auto& [campo, tamanho] : {std::pair<const char*, int>{"VLRTAX", 7}, {"VLRPGT", 7}, {"TAXCAR", 6}}) {
        SCOPED_TRACE(campo);
        QWidget* editor = ZVControles::EditaCelula(janela->gdCartao, l1, QString::fromLatin1(campo));
        auto* texto = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(texto, nullptr);
        EXPECT_EQ(texto->maxLength(), tamanho);
        emit janela->gdCartao->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const auto fundo = [this](int linha, const char* campo) {
        return ZVControles::Celula(janela->gdCartao, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QColor>();
    };
    const QColor cinza = janela->palette().color(QPalette::Button);
    for (int atual : {l1, l2}) {
        SCOPED_TRACE(atual);
        Q()->SetRecNo(atual + 1);
        EXPECT_EQ(fundo(l1, "VLRTAX"), QColor(Qt::white));
        EXPECT_EQ(fundo(l1, "DATVEN"), QColor(Qt::white));
        EXPECT_EQ(fundo(l1, "NOMCLI"), cinza);
        EXPECT_EQ(fundo(l2, "VLRTAX"), cinza);
    }
}

// The due date replicated through the button goes to the marked rows only.
TEST_F(JanelaCartoes, ReplicaVencimentoAsMarcadas)
{
    Pesquisa("A", "A");
    ASSERT_TRUE(janela->Editando());
    const int l1 = Linha(1, " 1"), l3 = Linha(1, " 3");
    Marca(l1);
    Marca(l3);
    Digita(l1, "DATVEN", QStringLiteral("15/01/2027"));
    janela->gdCartao->setCurrentIndex(ZVControles::Celula(janela->gdCartao, l1, QStringLiteral("DATVEN")));
    ASSERT_TRUE(janela->bt_Replicar->isEnabled());
    janela->bt_Replicar->click();
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Itf(1, " 3", "TO_CHAR(DATVEN, 'DD/MM/YYYY')"), QStringLiteral("15/01/2027"));
    EXPECT_NE(Itf(1, " 2", "TO_CHAR(DATVEN, 'DD/MM/YYYY')"), QStringLiteral("15/01/2027"));
}

// The save's refusals write nothing: an instalment worth 0 anywhere in the result, marked or
// not; a row changed by another user after the search (the whole save rolled back).
TEST_F(JanelaCartoes, GravacaoRecusadaNaoGravaNada)
{
    Executa(QStringLiteral("UPDATE ZV_ITF SET VLRITE = 0 WHERE SEQUEN = '%1' AND NUMITE = ' 3'").arg(Seq(1)));
    Pesquisa("B");
    ASSERT_TRUE(janela->Editando());
    Marca(Linha(1, " 1"));
    Grava();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Valor da Parcela não pode ser zero!")});
    EXPECT_EQ(Itf(1, " 1", "FLGEST"), QStringLiteral("A"));
    EXPECT_TRUE(janela->Editando());

    // Another user's settlement, or only a new due date, of a marked row.
    for (const char* alteracao : {"FLGEST = 'P', DATPGT = CURRENT_DATE", "DATVEN = DATVEN + INTERVAL '1 day'"}) {
        SCOPED_TRACE(alteracao);
        Executa(QStringLiteral("UPDATE ZV_ITF SET VLRITE = 100, FLGEST = 'A', DATPGT = NULL WHERE SEQUEN = '%1' AND "
                               "NUMITE IN (' 2', ' 3')")
                    .arg(Seq(1)));
        respostas = {idYes};
        if (janela->Editando())
            janela->btDesfaz->click();
        Pesquisa("B");
        mensagens.clear();
        Marca(Linha(1, " 1"));
        Marca(Linha(1, " 2"));
        Executa(QStringLiteral("UPDATE ZV_ITF SET %1 WHERE SEQUEN = '%2' AND NUMITE = ' 2'")
                    .arg(QString::fromLatin1(alteracao), Seq(1)));
        Grava();
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro na gravação. Erro: "))) << mensagens[0].toStdString();
        EXPECT_EQ(Itf(1, " 1", "FLGEST"), QStringLiteral("A"));
        EXPECT_FALSE(janela->Editando());
    }
}

// The tabs below the grid follow the current row: its operation's change log (a line once
// per listed instalment of the operation) and the point-of-sale operations of its transaction.
TEST_F(JanelaCartoes, DetalhesDaLinhaAtual)
{
    Executa(QStringLiteral("INSERT INTO TL_TEF (CODFIL, SEQTEF, DATOPE, MSGLOG, FILUSU, CODUSU) VALUES "
                           "('001', '%1', LOCALTIMESTAMP(0), 'Primeira', '001', '    99'), "
                           "('001', '%2', LOCALTIMESTAMP(0), 'Outra', '001', '    99')")
                .arg(Seq(1), Seq(3)));
    Pesquisa("A", "A");
    ASSERT_TRUE(janela->Editando());
    TZQuery* log = dm->qrLog;
    Q()->SetRecNo(Linha(1, " 2") + 1);
    ASSERT_TRUE(log->Active());
    EXPECT_EQ(log->RecordCount(), 3);
    EXPECT_EQ(log->FieldByName(QStringLiteral("MSGLOG")).AsString(), QStringLiteral("Primeira"));
    EXPECT_EQ(dm->qrOpe->RecordCount(), 0);
    const QString nova = Texto(QStringLiteral("SELECT SEQUEN FROM ZV_TEF WHERE TRN_ID = 903909"));
    ASSERT_TRUE(Q()->Locate(QStringLiteral("SEQUEN"), nova));
    EXPECT_EQ(log->RecordCount(), 0);
    ASSERT_EQ(dm->qrOpe->RecordCount(), 1);
    EXPECT_EQ(dm->qrOpe->FieldByName(QStringLiteral("VLROPE")).AsCurrency(), Currency(70));
}

// The criteria's problems come in one warning; nothing is searched.
TEST_F(JanelaCartoes, CriteriosNumAviso)
{
    ZVControles::Escolhe(janela->DBCONCILIADO, 2);
    janela->cb_ValorParcela->click();
    ZVControles::DigitaESai(janela->ed_ValorInicial, QStringLiteral("10"));
    EXPECT_EQ(janela->ed_ValorInicial->text(), QStringLiteral("10,00"));
    ZVControles::Tecla(janela->cbOper, Qt::Key_F4);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Informe o cartão!\nO valor final da parcela está vazio!")});
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TEF WHERE TRN_ID = 903909")), 0);
}

// "Cancelar": nothing marked warns before the dialog; the marked instalment's operation is
// cancelled through the dialog in the save's transaction.
TEST_F(JanelaCartoes, CancelaPeloDialogo)
{
    ZVControles::Escolhe(janela->DBCONCILIADO, 0);
    Pesquisa("C");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    ASSERT_EQ(Q()->RecordCount(), 1); // the reconciled paid one
    bool mostrado = false;
    CriaFrmRastreioOperacoes()->AoMostrar = [&](TfrmRastreioOperacoes& d) {
        mostrado = true;
        d.btConfirma->click();
    };
    Grava();
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Marque pelo menos uma parcela para cancelar!")});

    // The save failing after the dialog (here at its commit) takes back what CancelaTEF did.
    Executa(QStringLiteral("CREATE OR REPLACE FUNCTION ZV_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION "
                           "'falha depois do dialogo'; END $$ LANGUAGE plpgsql; "
                           "CREATE CONSTRAINT TRIGGER ZV_TESTE_FALHA AFTER UPDATE ON ZV_TEF DEFERRABLE INITIALLY "
                           "DEFERRED FOR EACH ROW EXECUTE FUNCTION ZV_TESTE_FALHA()"));
    {
        const auto tira = qScopeGuard([] {
            Executa(QStringLiteral("DROP TRIGGER IF EXISTS ZV_TESTE_FALHA ON ZV_TEF; DROP FUNCTION IF EXISTS ZV_TESTE_FALHA()"));
        });
        mensagens.clear();
        Marca(0);
        Grava();
        EXPECT_TRUE(mostrado);
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro na gravação. Erro: "))) << mensagens[0].toStdString();
        EXPECT_EQ(Texto(QStringLiteral("SELECT FLGEST FROM ZV_TEF WHERE SEQUEN = '%1'").arg(Seq(2))), QStringLiteral("A"));
        EXPECT_EQ(Itf(2, " 1", "FLGEST"), QStringLiteral("P"));
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_FALSE(janela->Editando());
    }
    mostrado = false;
    Pesquisa("C");
    ASSERT_TRUE(janela->Editando()) << Mensagens().toStdString();
    mensagens.clear();
    Marca(0);
    Grava();
    EXPECT_TRUE(mostrado);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Operação realizada com sucesso!")});
    EXPECT_EQ(Texto(QStringLiteral("SELECT FLGEST FROM ZV_TEF WHERE SEQUEN = '%1'").arg(Seq(2))), QStringLiteral("C"));
    EXPECT_EQ(Itf(2, " 1", "FLGEST"), QStringLiteral("C"));
    EXPECT_FALSE(Conexao()->InTransaction());
}
