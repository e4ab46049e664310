// The generation window as a buyer uses it: a distribution proposed by the real purchase
// suggestion in distribution mode, saved and read back; a saved one reopened, its movements
// edited through the grid, a product removed, and the refusals (quantity, equal branches,
// applied movements, unknown number, a failing save).
#include "ZVTDistribuicao.h"

#include "ZVCGrade.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVDSugCom.h"
#include "ZVFGRDIS.h"
#include "ZVFSugCom.h"
#include "ZVTesteControles.h"
#include "ZVUDataSetModel.h"
#include "ZVUGRDIS.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using namespace ZVControles;
using namespace ZVTDistribuicao;

class GeracaoDistribuicao : public ZVTDistribuicao::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        QFile::remove(ObtemArquivoIni());
        dm = std::make_unique<TDMGeraDistribuicaoEstoque>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            delete janela;
        dm.reset();
        Base::TearDown();
    }
    TfrmGeraDistribuicaoEstoque* Abre(TDMGeraDistribuicaoEstoque* d = nullptr)
    {
        janela = new TfrmGeraDistribuicaoEstoque(nullptr, d ? d : dm.get());
        Ativa(janela);
        return janela;
    }
    TZQuery* Movimentos() const { return janela->Dm()->qrDistribuicao_produto; }
    // Types the number and leaves the field, as the buyer opens a distribution.
    void Carrega(const QString& numero)
    {
        DigitaESai(janela->EditCodigo, numero);
    }
    // Selects the product row of the reference in the products grid.
    void SelecionaProduto(const QString& referencia)
    {
        TZQuery* p = janela->Dm()->qrProdutos;
        int linha = -1;
        for (int i = 0; i < p->RecordCount(); ++i) {
            TZQuery::LeituraLinha l(*p, i);
            if (p->FieldByName("REFPRO").AsString() == referencia)
                linha = i;
        }
        ASSERT_GE(linha, 0) << referencia.toStdString();
        ClicaCelula(janela->gdProdutos, Celula(janela->gdProdutos, linha, "REFPRO"));
        ASSERT_EQ(p->FieldByName("REFPRO").AsString(), referencia);
    }
    // A cell of the movement grid's current row typed (a list item chosen by its code).
    void DigitaMovimento(const char* campo, const QString& texto)
    {
        TZGrade* g = janela->gdMovimentacao;
        QApplication::processEvents();
        QWidget* editor = EditaCelula(g, Movimentos()->RecNo() - 1, campo);
        ASSERT_TRUE(editor) << campo;
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            const TZEditorColuna* e = g->EditorColuna(campo);
            ASSERT_TRUE(e);
            const int k = e->valores.indexOf(texto);
            ASSERT_GE(k, 0) << texto.toStdString();
            Escolhe(lista, k);
        } else {
            auto* linha = qobject_cast<QLineEdit*>(editor);
            if (!linha)
                linha = editor->findChild<QLineEdit*>();
            ASSERT_TRUE(linha) << campo;
            Substitui(linha, texto);
        }
        ConfirmaCelula(g, editor);
    }
    // Movements of the dataset (all products) as "origin>destination:quantity".
    QStringList MovimentosNaTela()
    {
        TZQuery* m = Movimentos();
        m->SetFiltered(false);
        QStringList r;
        for (m->First(); !m->Eof(); m->Next())
            r << m->FieldByName("REFPRO").AsString() + ":" + m->FieldByName("FILORI").AsString() + ">"
                     + m->FieldByName("FILDES").AsString() + ":" + QString::number(m->FieldByName("QTDMOV").AsFloat(), 'f', 4);
        return r;
    }

    std::unique_ptr<TDMGeraDistribuicaoEstoque> dm;
    QPointer<TfrmGeraDistribuicaoEstoque> janela;
};

// ------------------------------------------------------------------ from the suggestion

class SugestaoDistribuicao : public GeracaoDistribuicao {
protected:
    void SetUp() override
    {
        GeracaoDistribuicao::SetUp();
        // The suggestion reads a branch's products through the tax rows of its state: the
        // fixture's branches 004 to 006 stand in the state of 002.
        Executa("UPDATE TD_FIL SET UFLOJA = D.UFLOJA, REGESP = D.REGESP FROM TD_FIL D "
                "WHERE D.CODFIL = '002' AND TD_FIL.CODFIL IN ('004', '005', '006');"
                // The demo's daily sales without their day-of-month part, so that the needs
                // (and the movements below) are the same whatever day the tests run.
                "UPDATE TR_MOV SET QTDVEN = QTDVEN - MOD(CAST(EXTRACT(DAY FROM DATMOV) AS INTEGER), 3) "
                "WHERE CODMAT LIKE '0740%'");
        sug = std::make_unique<TDmsugcom>(nullptr, Conexao());
        dmSugCom = sug.get();
        ImprimeAoSalvar = false;
    }
    void TearDown() override
    {
        delete Frmsugcom;
        dmSugCom = nullptr;
        GeracaoDistribuicao::TearDown();
        if (DMGeraDistribuicaoEstoque)
            delete DMGeraDistribuicaoEstoque;
    }
    // Sugestão clicked; `roteiro` runs on the suggestion while it is shown.
    void Sugere(const std::function<void(TFrmsugcom&)>& roteiro)
    {
        bool rodou = false;
        QTimer::singleShot(0, [&] {
            auto* s = qobject_cast<TFrmsugcom*>(QApplication::activeModalWidget());
            if (!s)
                return;
            rodou = true;
            roteiro(*s);
            if (s->isVisible())
                s->done(QDialog::Rejected);
        });
        janela->BtnSugestao->click();
        EXPECT_TRUE(rodou) << mensagens.join('|').toStdString();
    }
    static QDate Dia(int dias) { return QDate::currentDate().addDays(dias); }
    static void Pesquisa(TFrmsugcom& s)
    {
        Escolhe(s.Cmbcomparativo, 2);
        Escolhe(s.CmbSaldo, 2);
        DigitaData(s.DtEstoque, Dia(30));
        DigitaData(s.dtProporcionalIni, Dia(-60));
        DigitaData(s.dtProporcionalFim, Dia(-1));
        MarcaCaixa(s.CheckBoxGiroEstoque);
        DigitaNumero(s.seMeses, "2");
        DigitaESai(s.edCrescimento, "10");
        MarcaCaixa(s.CheckBoxFil, false);
        MarcaCaixa(s.CBOrdemFornecedor, false);
        MarcaCaixa(s.ckMultEstoques, false);
        MarcaCaixa(s.chkProdDes);
        MarcaCaixa(s.ckReposicaoParaQtdMin);
        Substitui(s.edProdutoInicia, "");
        // The grocery supplier's products.
        MarcaCaixa(s.CheckBoxFornecedor);
        Escolhe(s.edFornecedorFil, s.edFornecedorFil->findData("001"));
        DigitaESai(s.ComboDlgFornecedor, "401");
        ASSERT_EQ(s.ComboDlgFornecedor->text(), "   401");
        s.btPesquisar->click();
        ASSERT_TRUE(s.EstadoResultado());
    }
    std::unique_ptr<TDmsugcom> sug;
};

// The real suggestion in distribution mode over the depot 003 and its branches: the window
// receives its products and balances, numbers the distribution from SQDIS and holds the
// movements of the rule; no product can be removed before the first save; saving writes them
// numbered, and the window goes idle, silent.
TEST_F(SugestaoDistribuicao, SugestaoGeraOsMovimentosDaRegraESalva)
{
    // What the fixture's balances give under each rule ("reference:origin>destination:quantity").
    // Proportional ('T'): every branch a share of each product. Own need first ('F'): the
    // branches by need, the largest (001) taking all the sugar (AC1) before the next.
    const QMap<QString, QStringList> previstos{
        {"T",
         {"AC1:003>001:202.0000", "CF5:003>001:15.8000", "FP1:003>001:62.0000", "OS9:003>001:194.0000",
          "AC1:003>002:72.0000", "CF5:003>002:0.6000", "OS9:003>002:39.0000", "AC1:003>004:9.0000", "CF5:003>004:1.8000",
          "FP1:003>004:18.0000", "OS9:003>004:18.0000", "AC1:003>005:10.0000", "CF5:003>005:2.0000",
          "FP1:003>005:20.0000", "OS9:003>005:20.0000", "AC1:003>006:7.0000", "CF5:003>006:1.5000",
          "FP1:003>006:15.0000", "OS9:003>006:15.0000"}},
        {"F",
         {"AC1:003>001:300.0000", "CF5:003>001:15.8000", "FP1:003>001:62.0000", "OS9:003>001:194.0000",
          "CF5:003>002:0.6000", "OS9:003>002:39.0000", "CF5:003>004:1.8000", "FP1:003>004:18.0000", "OS9:003>004:18.0000",
          "CF5:003>005:2.0000", "FP1:003>005:20.0000", "OS9:003>005:20.0000", "CF5:003>006:1.5000",
          "FP1:003>006:15.0000", "OS9:003>006:15.0000"}},
    };
    for (const char* dispor : {"T", "F"}) {
        SCOPED_TRACE(dispor);
        Executa(QStringLiteral("UPDATE ZV_CFG SET DISPOR = '%1'").arg(dispor));
        Abre(CriaDMGeraDistribuicaoEstoque());
        const qint64 antes = Valor("SELECT last_value FROM SQDIS").toLongLong();
        Sugere([](TFrmsugcom& s) {
            Pesquisa(s);
            s.MenuSalva->trigger();
        });
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
        const QString numero = janela->EditCodigo->text();
        EXPECT_EQ(numero.trimmed().toLongLong(), antes + 1);
        EXPECT_FALSE(janela->btnBusca->isEnabled());
        EXPECT_FALSE(janela->BtnSugestao->isEnabled());

        // What the rule makes of the balances the suggestion returned.
        TDMGeraDistribuicaoEstoque* d = janela->Dm();
        TZQuery* saldos = d->qrSaldos;
        saldos->SetFiltered(false);
        std::vector<std::unique_ptr<TRegProduto>> registros;
        QList<TRegProduto*> a, b;
        for (saldos->First(); !saldos->Eof(); saldos->Next()) {
            auto r = std::make_unique<TRegProduto>();
            r->FilEst = saldos->FieldByName("FILEST").AsString();
            r->RefPro = saldos->FieldByName("REFPRO").AsString();
            r->CodDep = saldos->FieldByName("CODDEP").AsString();
            r->QtdEst = saldos->FieldByName("QTDEST").AsFloat();
            r->Necess = saldos->FieldByName("NECESS").AsFloat();
            r->Decima = saldos->FieldByName("DECIMA").AsString();
            a << r.get();
            b << r.get();
            registros.push_back(std::move(r));
        }
        DistribuiRegistros(a, b, dispor);
        QStringList esperados;
        for (const TRegProduto* r : a)
            if (GeraMovimento(*r))
                esperados << r->RefPro + ":" + r->CodDep + ">" + r->FilEst + ":" + QString::number(r->QtdMov, 'f', 4);
        const QStringList movimentos = MovimentosNaTela();
        ASSERT_FALSE(movimentos.isEmpty()) << saldos->RecordCount();
        EXPECT_EQ(movimentos, esperados);
        EXPECT_EQ(movimentos, previstos.value(dispor));
        for (const QString& m : movimentos)
            EXPECT_TRUE(m.contains(":003>")) << m.toStdString();
        const int nSaldos = saldos->RecordCount();

        mensagens.clear();
        janela->btnExcluiProduto->click();
        EXPECT_EQ(mensagens, QStringList{"Aviso: Antes de excluir um produto é preciso salvar a distribuição."});
        EXPECT_EQ(MovimentosNaTela(), movimentos);
        saldos->SetFiltered(false);
        EXPECT_EQ(saldos->RecordCount(), nSaldos);

        mensagens.clear();
        janela->OkBtn->click();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_FALSE(janela->Editando());
        EXPECT_TRUE(janela->EditCodigo->text().isEmpty());
        const QString chave = QStringLiteral("CODFIL = '001' AND SEQUEN = '%1'").arg(numero.rightJustified(10, ' '));
        EXPECT_EQ(Linhas("SELECT FILUSU, CODUSU FROM ZV_DIS WHERE " + chave), "001,1");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_EDI WHERE " + chave).toInt(), nSaldos);
        EXPECT_EQ(Valor("SELECT MAX(NUMITE) FROM ZV_EDI WHERE " + chave).toInt(), nSaldos);
        EXPECT_EQ(Linhas("SELECT DISTINCT FLGEST FROM ZV_IDI WHERE " + chave), "A");
        const int n = movimentos.size();
        EXPECT_EQ(Linhas("SELECT MIN(NUMITE), MAX(NUMITE), COUNT(*) FROM ZV_IDI WHERE " + chave),
                  QStringLiteral("1,%1,%1").arg(n));
        // Read back as saved.
        Carrega(numero);
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
        QStringList lidos = MovimentosNaTela();
        QStringList gravados = movimentos;
        lidos.sort();
        gravados.sort();
        EXPECT_EQ(lidos, gravados);
        janela->BtnDesfaz->click();
        delete janela;
    }
}

// A suggestion closed without OK leaves the window idle and takes no number.
TEST_F(SugestaoDistribuicao, SugestaoCanceladaNaoTomaNumero)
{
    Abre(CriaDMGeraDistribuicaoEstoque());
    const QString antes = Linhas("SELECT last_value, is_called FROM SQDIS");
    Sugere([](TFrmsugcom& s) { Pesquisa(s); });
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->BtnSugestao->isEnabled());
    EXPECT_TRUE(janela->EditCodigo->text().isEmpty());
    EXPECT_EQ(Linhas("SELECT last_value, is_called FROM SQDIS"), antes);
}

// ------------------------------------------------------------------ saved distributions

// Reopened: the movements of the selected product only (an apostrophe in its reference
// included), four decimals; a quantity changed and a movement added through the grid, saved
// and read back: the new one numbered after the highest, stamped with the product, state 'A'.
TEST_F(GeracaoDistribuicao, MovimentoEditadoEIncluidoSalvoELido)
{
    Abre();
    Carrega("9001");
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    EXPECT_FALSE(janela->btnBusca->isEnabled());
    SelecionaProduto("AG'UA");
    ASSERT_EQ(Movimentos()->RecordCount(), 1);
    EXPECT_EQ(janela->Dm()->qrSaldos->RecordCount(), 2);
    EXPECT_EQ(Movimentos()->FieldByName("QTDMOV").DisplayText(), "5,0000");

    DigitaMovimento("QTDMOV", "7,5");
    janela->btnIncluiMovimentacao->click();
    DigitaMovimento("FILORI", "003");
    DigitaMovimento("FILDES", "004");
    DigitaMovimento("QTDMOV", "2");
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, CODMAT, FILORI, FILDES, QTDMOV FROM ZV_IDI "
                     "WHERE SEQUEN = '      9001' ORDER BY NUMITE"),
              "1,A,074001,003,002,20|2,A,869001,003,002,7.5|3,A,869001,003,004,2");
    // The balances keep their numbers.
    EXPECT_EQ(Linhas("SELECT NUMITE, FILEST, CODMAT FROM ZV_EDI WHERE SEQUEN = '      9001' ORDER BY NUMITE"),
              "1,002,074001|2,002,869001|3,003,074001|4,003,869001");
    Carrega("9001");
    SelecionaProduto("AG'UA");
    EXPECT_EQ(Movimentos()->RecordCount(), 2);
}

// A product removed from a saved distribution takes its balances and movements with it;
// the save deletes them. A product with an applied movement is refused.
TEST_F(GeracaoDistribuicao, ProdutoRemovidoESalvo)
{
    Abre();
    Carrega("9002");
    SelecionaProduto("AC1");
    janela->btnExcluiProduto->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível excluir produtos com movimentações já aplicadas."});
    EXPECT_EQ(janela->Dm()->qrProdutos->RecordCount(), 1);
    EXPECT_EQ(Movimentos()->RecordCount(), 2);
    janela->BtnDesfaz->click();

    mensagens.clear();
    Carrega("9001");
    SelecionaProduto("CF5");
    janela->btnExcluiProduto->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->Dm()->qrProdutos->RecordCount(), 1);
    EXPECT_EQ(janela->Dm()->qrProdutos->FieldByName("REFPRO").AsString(), "AG'UA");
    EXPECT_EQ(Movimentos()->RecordCount(), 1);
    janela->OkBtn->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Linhas("SELECT NUMITE, CODMAT FROM ZV_IDI WHERE SEQUEN = '      9001'"), "2,869001");
    EXPECT_EQ(Linhas("SELECT NUMITE, CODMAT FROM ZV_EDI WHERE SEQUEN = '      9001' ORDER BY NUMITE"), "2,869001|4,869001");

    // Every product removed: the header stays, the rest goes.
    Carrega("9001");
    janela->btnExcluiProduto->click();
    EXPECT_TRUE(janela->Dm()->qrProdutos->IsEmpty());
    janela->OkBtn->click();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_DIS WHERE SEQUEN = '      9001'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_EDI WHERE SEQUEN = '      9001'").toInt()
                  + Valor("SELECT COUNT(*) FROM ZV_IDI WHERE SEQUEN = '      9001'").toInt(),
              0);
}

// The refusals of the edit: a movement without quantity stops the save naming it; the same
// branch on both ends is refused in the cell; an applied movement cannot be deleted nor
// edited; an unknown number is reported.
TEST_F(GeracaoDistribuicao, RecusasDaEdicao)
{
    Abre();
    Carrega("999");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Distribuição não encontrada"});
    EXPECT_FALSE(janela->Editando());

    mensagens.clear();
    Carrega("9002");
    ASSERT_TRUE(janela->Editando());
    // The applied movement (the first of AC1) is grey and read-only.
    ClicaCelula(janela->gdMovimentacao, Celula(janela->gdMovimentacao, 0, "QTDMOV"));
    ASSERT_EQ(Movimentos()->FieldByName("FLGEST").AsString(), "T");
    EXPECT_TRUE(janela->gdMovimentacao->ReadOnly);
    janela->btnExcluiMovimentacao->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível excluir uma movimentação que já foi aplicada."});
    EXPECT_EQ(Movimentos()->RecordCount(), 2);

    // Same branch at both ends.
    mensagens.clear();
    ClicaCelula(janela->gdMovimentacao, Celula(janela->gdMovimentacao, Movimentos()->RecordCount() - 1, "QTDMOV"));
    EXPECT_FALSE(janela->gdMovimentacao->ReadOnly);
    DigitaMovimento("FILDES", "003");
    EXPECT_EQ(mensagens, QStringList{"Mensagem: Filial de Origem não deve ser igual a filial de destino."});
    EXPECT_EQ(Movimentos()->FieldByName("FILDES").AsString(), "002");

    // A new movement without quantity.
    mensagens.clear();
    janela->btnIncluiMovimentacao->click();
    DigitaMovimento("FILORI", "003");
    DigitaMovimento("FILDES", "005");
    janela->OkBtn->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a quantidade para o produto com referência AC1 que esta sendo "
                                     "movimentado da filial 003 para a filial 005."});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IDI WHERE SEQUEN = '      9002'").toInt(), 2);

    // Esc undoes the edit, a second Esc closes the window.
    Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(Movimentos()->Active());
    Tecla(janela, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

// A save that the database refuses says why, keeps every edit on screen and writes nothing;
// the corrected edit then saves.
TEST_F(GeracaoDistribuicao, GravacaoRecusadaMantemEdicao)
{
    Executa("ALTER TABLE ZV_IDI ADD CONSTRAINT CK_TESTE_QTD CHECK (QTDMOV < 500)");
    Abre();
    Carrega("9001");
    SelecionaProduto("CF5");
    DigitaMovimento("QTDMOV", "600");
    janela->OkBtn->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Problemas na geração da Distribuição."});
    EXPECT_TRUE(janela->Editando());
    EXPECT_DOUBLE_EQ(Movimentos()->FieldByName("QTDMOV").AsFloat(), 600);
    EXPECT_EQ(Linhas("SELECT QTDMOV FROM ZV_IDI WHERE SEQUEN = '      9001' AND NUMITE = 1"), "20");

    mensagens.clear();
    DigitaMovimento("QTDMOV", "40");
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Linhas("SELECT QTDMOV FROM ZV_IDI WHERE SEQUEN = '      9001' AND NUMITE = 1"), "40");
}

// A failure while numbering a new movement (the highest stored one cannot be read) is a
// failed save like any other: the message, the edit kept on screen, nothing written; the
// same edit saves once the database answers again.
TEST_F(GeracaoDistribuicao, FalhaAoNumerarMantemEdicao)
{
    Abre();
    Carrega("9001");
    SelecionaProduto("AG'UA");
    janela->btnIncluiMovimentacao->click();
    DigitaMovimento("FILORI", "003");
    DigitaMovimento("FILDES", "005");
    DigitaMovimento("QTDMOV", "4");
    Executa("REVOKE SELECT ON ZV_IDI FROM zelvar");
    Tecla(janela, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Problemas na geração da Distribuição."});
    EXPECT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    EXPECT_FALSE(Movimentos()->ControlsDisabled());
    EXPECT_EQ(Movimentos()->RecordCount(), 2);
    EXPECT_EQ(MovimentosNaTela(), QStringList({"CF5:003>002:20.0000", "AG'UA:003>002:5.0000", "AG'UA:003>005:4.0000"}));
    Executa("GRANT SELECT ON ZV_IDI TO zelvar");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IDI WHERE SEQUEN = '      9001'").toInt(), 2);

    mensagens.clear();
    Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, CODMAT, FILORI, FILDES, QTDMOV FROM ZV_IDI "
                     "WHERE SEQUEN = '      9001' ORDER BY NUMITE"),
              "1,A,074001,003,002,20|2,A,869001,003,002,5|3,A,869001,003,005,4");
}

// A movement added after a failed save does not take a number given to an unsaved movement
// during that attempt: the next save succeeds and numbers the new movements after the
// highest stored one, in the order they stand.
TEST_F(GeracaoDistribuicao, IncluidoAposGravacaoRecusadaTemNumeroProprio)
{
    Executa("ALTER TABLE ZV_IDI ADD CONSTRAINT CK_TESTE_QTD CHECK (QTDMOV < 500)");
    Abre();
    Carrega("9001");
    SelecionaProduto("AG'UA");
    janela->btnIncluiMovimentacao->click();
    DigitaMovimento("FILORI", "003");
    DigitaMovimento("FILDES", "004");
    DigitaMovimento("QTDMOV", "600");
    janela->OkBtn->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Problemas na geração da Distribuição."});
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IDI WHERE SEQUEN = '      9001'").toInt(), 2);

    // The refused quantity corrected, and one more movement added through the grid.
    mensagens.clear();
    ClicaCelula(janela->gdMovimentacao, Celula(janela->gdMovimentacao, 1, "QTDMOV"));
    ASSERT_EQ(Movimentos()->FieldByName("FILDES").AsString(), "004");
    DigitaMovimento("QTDMOV", "40");
    janela->btnIncluiMovimentacao->click();
    DigitaMovimento("FILORI", "003");
    DigitaMovimento("FILDES", "005");
    DigitaMovimento("QTDMOV", "4");
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, CODMAT, FILORI, FILDES, QTDMOV FROM ZV_IDI "
                     "WHERE SEQUEN = '      9001' ORDER BY NUMITE"),
              "1,A,074001,003,002,20|2,A,869001,003,002,5|3,A,869001,003,004,40|4,A,869001,003,005,4");
}

// The menu's component names reach both windows through the registry of names.
TEST_F(GeracaoDistribuicao, JanelasRegistradasPeloNome)
{
    for (const char* nome : {"frmGeraDistribuicaoEstoque", "frmAplicaDistribuicao"}) {
        const TFabricaJanela fabrica = FabricaJanela(QString::fromLatin1(nome).toLower());
        ASSERT_TRUE(fabrica) << nome;
        std::unique_ptr<QWidget> w(fabrica(nullptr));
        EXPECT_EQ(w->objectName(), nome);
    }
}

} // namespace
