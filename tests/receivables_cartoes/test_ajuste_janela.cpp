// The window "Ajuste de Contas a Receber" driven offscreen against the real server: splitting
// instalments through the dialog (numbers, values and renegotiation links stored), editing
// and unmarking rows, the refusals of a split, a save with nothing to adjust, the bank-title
// conflict explained and nothing written, another user's change failing the save; and both
// windows of this folder opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDAJCTR.h"
#include "ZVDCARCR.h"
#include "ZVFAJCTR.h"
#include "ZVFCARCR.h"
#include "ZVFSUBDV.h"
#include "ZVTCartoes.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUFNGERPagamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVCartoes;

namespace {

class JanelaAjuste : public TesteCartoes {
public:
    void SetUp() override
    {
        TesteCartoes::SetUp();
        dm = std::make_unique<TdmManutTitulos>(nullptr, Conexao());
        janela = new TfrmManutTitulos(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        TfrmSubDivParcelas::AoMostrar = nullptr;
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        TesteCartoes::TearDown();
    }
    // Customer 001/ 90391, F4.
    void Pesquisa()
    {
        if (!janela->CheckBoxPar->isChecked())
            janela->CheckBoxPar->click();
        ZVControles::Escolhe(janela->edParFil, janela->edParFil->findData(QStringLiteral("001")));
        janela->ComboDlgPar->setText(QStringLiteral(" 90391"));
        janela->ComboDlgPar->setModified(false);
        ZVControles::Tecla(janela->DBComboOrd, Qt::Key_F4);
        ASSERT_TRUE(dm->qrDimFaturas->Active()) << Mensagens().toStdString();
    }
    TZQuery* Q() const { return dm->qrDimFaturas; }
    int Linha(int venda, const char* par, const char* sub = " 0")
    {
        for (int i = 0; i < Q()->RecordCount(); ++i) {
            const auto v = [&](const char* c) { return Q()->ValorLinha(i, Q()->IndiceCampo(QString::fromLatin1(c))).toString(); };
            if (v("SEQUEN") == Seq(venda) && v("NUMPAR") == QLatin1String(par) && v("SUBPAR") == QLatin1String(sub))
                return i;
        }
        ADD_FAILURE() << "no row " << venda << par << sub;
        return -1;
    }
    void Vai(int linha) { janela->grdItens->setCurrentIndex(ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VLRPAR"))); }
    void Subdivide(int linha, int n)
    {
        Vai(linha);
        TfrmSubDivParcelas::AoMostrar = [n](TfrmSubDivParcelas& d) {
            d.edQuantidade->setValue(n);
            d.btOK->click();
        };
        janela->btSubDividir->click();
    }
    void Marca(int linha)
    {
        ZVControles::ClicaCelula(janela->grdItens, ZVControles::Celula(janela->grdItens, linha, QStringLiteral("VIRTUAL")));
    }
    void Digita(int linha, const char* campo, const QString& texto)
    {
        TZGrade* g = janela->grdItens;
        QWidget* editor = ZVControles::EditaCelula(g, linha, QString::fromLatin1(campo));
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            const TZEditorColuna* e = g->EditorColuna(QString::fromLatin1(campo));
            ZVControles::Escolhe(lista, e->valores.indexOf(texto));
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            d->setDate(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            ZVControles::Substitui(l, texto);
        } else {
            ADD_FAILURE() << campo << " opened no editor";
        }
        ZVControles::ConfirmaCelula(g, editor);
    }
    static QString Rec(int venda, const char* par, const char* sub, const char* colunas)
    {
        return Texto(QStringLiteral("SELECT %1 FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '%2' AND NUMPAR = '%3' AND "
                                    "SUBPAR = '%4'")
                         .arg(QString::fromLatin1(colunas), Seq(venda), QString::fromLatin1(par), QString::fromLatin1(sub)));
    }
    void Grava() { ZVControles::Tecla(janela->grdItens, Qt::Key_F12); }

    std::unique_ptr<TdmManutTitulos> dm;
    TfrmManutTitulos* janela = nullptr;
};

} // namespace

// 100,00 split into 3 gives instalments 4, 5 and 6 (33,34, 33,33, 33,33) that replace the
// cancelled one; a second instalment of the same sale split in the same result gives 7 and 8
// and the next renegotiation number. The footer keeps the marked total.
TEST_F(JanelaAjuste, SubdivideENumeraAsNovas)
{
    Pesquisa();
    const QString total = janela->TextoRodape();
    Subdivide(Linha(11, " 1"), 3);
    EXPECT_EQ(janela->TextoRodape(), total);
    Subdivide(Linha(11, " 2"), 2);
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Rec(11, " 1", " 0", "FLGEST || '/' || RENEGO"), QStringLiteral("C/0"));
    EXPECT_EQ(Rec(11, " 2", " 0", "FLGEST || '/' || RENEGO"), QStringLiteral("C/1"));
    const struct {
        const char* par;
        const char* esperado;
    } novas[] = {{" 4", "A/33.34/0"}, {" 5", "A/33.33/0"}, {" 6", "A/33.33/0"}, {" 7", "A/25.00/1"}, {" 8", "A/25.00/1"}};
    for (const auto& n : novas)
        EXPECT_EQ(Rec(11, n.par, " 0", "FLGEST || '/' || VLRPAR || '/' || RENORI || '/' || PORTAD || '/' || SIGNAT"),
                  QString::fromLatin1(n.esperado) + QStringLiteral("/3/") + QString::number(AtualizaSignat(true, QVariant())))
            << n.par;
    EXPECT_EQ(Rec(11, " 4", " 0", "TO_CHAR(DATVEN, 'DD/MM/YYYY')"), Rec(11, " 1", " 0", "TO_CHAR(DATVEN, 'DD/MM/YYYY')"));
    EXPECT_EQ(Rec(11, " 3", " 0", "FLGEST || VLRPAR"), QStringLiteral("A60.00"));
    EXPECT_FALSE(dm->qrDimFaturas->Active());
}

// A value and a due date edited are saved; an edited row unmarked gets its loaded values
// back (and leaves the footer), and is not written.
TEST_F(JanelaAjuste, EditaDesmarcaEGrava)
{
    // Rows last changed at a known time: the save matches that time as read.
    Executa(QStringLiteral("UPDATE ZV_REC SET ATU_EM = TIMESTAMP '2026-01-02 10:20:30' WHERE SEQUEN = '%1'").arg(Seq(11)));
    Pesquisa();
    const int l3 = Linha(11, " 3"), l2 = Linha(11, " 2");
    Digita(l3, "VLRPAR", QStringLiteral("65,50"));
    Digita(l3, "DATVEN", QStringLiteral("20/02/2027"));
    Digita(l2, "VLRPAR", QStringLiteral("10,00"));
    EXPECT_TRUE(janela->Ajustado());
    Marca(l2);
    EXPECT_EQ(CurrencyDeVariant(Q()->ValorLinha(l2, Q()->IndiceCampo(QStringLiteral("VLRPAR")))), Currency(50));
    // The rows of the fixture add up to 100+50+60+40+30+90+30+20; without ' 2' and with 65,50.
    EXPECT_EQ(janela->TextoRodape(), QStringLiteral("375,50"));
    // A value of zero is refused and the previous one put back.
    Digita(l3, "VLRPAR", QStringLiteral("0"));
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Erro: O valor da parcela precisa ser maior que zero!")});
    mensagens.clear();
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Rec(11, " 3", " 0", "VLRPAR || '/' || TO_CHAR(DATVEN, 'DD/MM/YYYY') || '/' || FILUSU || CODUSU"),
              QStringLiteral("65.50/20/02/2027/001    99"));
    EXPECT_EQ(Rec(11, " 2", " 0", "VLRPAR || '/' || COALESCE(FILUSU, '-')"), QStringLiteral("50.00/-"));
}

// Each row is painted by its own state, whatever the current row: values of a marked row
// white and of an unmarked one grey, a row with a cheque or a card dark grey, except the
// account of a marked loose title, which stays white.
TEST_F(JanelaAjuste, CoresSeguemALinhaDesenhada)
{
    Pesquisa();
    const int normal = Linha(11, " 1"), outra = Linha(11, " 2"), cheque = Linha(12, " 1"), cartao = Linha(12, " 2"),
              avulso = Linha(13, " 1");
    Marca(outra);
    const auto fundo = [this](int linha, const char* campo) {
        return ZVControles::Celula(janela->grdItens, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QColor>();
    };
    const QColor cinza = janela->palette().color(QPalette::Button);
    const QColor branco(Qt::white), escuro(Qt::darkGray);
    const struct {
        int linha;
        const char* campo;
        QColor esperado;
    } casos[] = {
        {normal, "VLRPAR", branco}, {normal, "PORTAD", branco}, {normal, "NOMCLI", cinza}, {outra, "VLRPAR", cinza},
        {cheque, "VLRPAR", escuro}, {cartao, "DATVEN", escuro}, {avulso, "TITCTA", branco}, {avulso, "NUMNOT", cinza},
    };
    for (int atual : {cheque, outra, normal}) {
        Q()->SetRecNo(atual + 1);
        for (const auto& c : casos)
            EXPECT_EQ(fundo(c.linha, c.campo), c.esperado) << "row " << c.linha << " " << c.campo << ", current " << atual;
    }
}

// The refusals of a split, and a save with nothing adjusted.
TEST_F(JanelaAjuste, RecusasDaSubdivisao)
{
    Pesquisa();
    bool dialogo = false;
    TfrmSubDivParcelas::AoMostrar = [&dialogo](TfrmSubDivParcelas& d) {
        dialogo = true;
        d.btCancelar->click();
    };
    const struct {
        int venda;
        const char* par;
        const char* mensagem;
    } casos[] = {
        {12, " 1", "Aviso: Para modificar uma parcela com cheque, utilize a tela de Manutenção de Cheques. "},
        {12, " 2", "Aviso: Parcelas pagas com cartão não podem gerar subparcelas."},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        Vai(Linha(c.venda, c.par));
        janela->btSubDividir->click();
        EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.mensagem)}) << c.par;
    }
    EXPECT_FALSE(dialogo);
    // A cancelled dialog changes nothing.
    mensagens.clear();
    Vai(Linha(11, " 3"));
    janela->btSubDividir->click();
    EXPECT_TRUE(dialogo);
    EXPECT_EQ(Q()->RecordCount(), 8);
    // The bearer makes bank titles: three lines asked first; No stops.
    Executa(QStringLiteral("UPDATE TD_COB SET GERTIT = 'T' WHERE CODTAB = 3"));
    dialogo = false;
    respostas = {idNo};
    janela->btSubDividir->click();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Atenção: Parcelas com portador que gera título não podem gerar "
                                                    "subparcelas.\nDeseja realizar a subdivisão gerando novas parcelas?\n"
                                                    "Não ficará histórico da parcela que originou as novas.")});
    EXPECT_FALSE(dialogo);
    Executa(QStringLiteral("UPDATE TD_COB SET GERTIT = 'F' WHERE CODTAB = 3"));
    // A row made by a split is refused and its mark cannot be taken away.
    Subdivide(Linha(11, " 3"), 2);
    const int nova = Linha(11, " 4");
    mensagens.clear();
    Vai(nova);
    janela->btSubDividir->click();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Esta parcela já foi dividida. ")});
    janela->bt_DesAju->click();
    EXPECT_EQ(Q()->ValorLinha(Linha(11, " 4"), Q()->IndiceCampo(QStringLiteral("VIRTUAL"))).toString(), QStringLiteral("T"));
    // Nothing adjusted: told, and the save goes on.
    respostas = {idYes};
    janela->btCancelar->click();
    Pesquisa();
    mensagens.clear();
    Grava();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Aviso: Nenhuma parcela precisou ser ajustada!")});
    EXPECT_FALSE(Q()->Active());
}

// Two balances of one instalment given a bearer that generates bank titles: the second
// title meets the one-title rule; the save is explained and writes nothing.
TEST_F(JanelaAjuste, ConflitoDeTituloBancario)
{
    Pesquisa();
    Digita(Linha(14, " 1", " 1"), "PORTAD", QStringLiteral("2"));
    Digita(Linha(14, " 1", " 2"), "PORTAD", QStringLiteral("2"));
    Grava();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Erro: O portador selecionado gera títulos bancários.\nNão é possível "
                                                    "gerar título bancário para mais de uma\nsub parcela de uma mesma "
                                                    "parcela.")});
    EXPECT_EQ(Rec(14, " 1", " 1", "PORTAD"), QStringLiteral("3"));
    EXPECT_EQ(Rec(14, " 1", " 2", "PORTAD"), QStringLiteral("3"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TIT WHERE SEQREC = '%1'").arg(Seq(14))), 0);
    EXPECT_FALSE(Q()->Active());
    // One of them alone gets its title.
    Pesquisa();
    mensagens.clear();
    Digita(Linha(14, " 1", " 1"), "PORTAD", QStringLiteral("2"));
    Grava();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TIT WHERE SEQREC = '%1' AND SUBREC = ' 1'").arg(Seq(14))), 1);
}

// A bearer chosen on a loose title takes its account away; another user's change of an
// instalment after the search fails the save, which writes nothing.
TEST_F(JanelaAjuste, ContaDoTituloAvulsoEAlteracaoConcorrente)
{
    // Another user's change: its signature marker, or only its time of change.
    for (const char* alteracao : {"SIGNAT = 2", "ATU_EM = TIMESTAMP '2026-01-02 10:20:31'"}) {
        SCOPED_TRACE(alteracao);
        Executa(QStringLiteral("UPDATE ZV_REC SET SIGNAT = 1, ATU_EM = TIMESTAMP '2026-01-02 10:20:30' WHERE SEQUEN = '%1'")
                    .arg(Seq(11)));
        Pesquisa();
        mensagens.clear();
        const int avulso = Linha(13, " 1");
        Digita(avulso, "PORTAD", QStringLiteral("3"));
        EXPECT_TRUE(Q()->ValorLinha(avulso, Q()->IndiceCampo(QStringLiteral("FILCTA"))).isNull());
        Digita(Linha(11, " 1"), "VLRPAR", QStringLiteral("99,00"));
        Executa(QStringLiteral("UPDATE ZV_REC SET %1 WHERE SEQUEN = '%2' AND NUMPAR = ' 1'")
                    .arg(QString::fromLatin1(alteracao), Seq(11)));
        Grava();
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].contains(QStringLiteral("alterada por outro usuário"))) << mensagens[0].toStdString();
        EXPECT_EQ(Rec(13, " 1", " 0", "PORTAD || '/' || FILCTA"), QStringLiteral("0/001"));
        EXPECT_EQ(Rec(11, " 1", " 0", "VLRPAR || ''"), QStringLiteral("100.00"));
    }
}

// A split answered Yes for a bearer that makes bank titles: after the save (ProcessaTitulos)
// the split instalment's title is cancelled and each new instalment has its own.
TEST_F(JanelaAjuste, SubdivisaoComTitulosBancarios)
{
    Executa(QStringLiteral("UPDATE ZV_REC SET PORTAD = 2 WHERE SEQUEN = '%1' AND NUMPAR = ' 1'").arg(Seq(11)));
    ASSERT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TIT WHERE SEQREC = '%1' AND FLGEST = 'A'").arg(Seq(11))), 1);
    Pesquisa();
    respostas = {idYes};
    Subdivide(Linha(11, " 1"), 2);
    Grava();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Atenção: Parcelas com portador que gera título"))) << Mensagens().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT string_agg(TRIM(T.PARREC) || ':' || T.FLGEST || T.PORTAD || '/' || T.VLRTIT || "
                                   "CASE WHEN T.DATVEN = R.DATVEN THEN '' ELSE '!' END, ' ' ORDER BY T.PARREC) "
                                   "FROM ZV_TIT T JOIN ZV_REC R ON R.CODFIL = T.FILREC AND R.SEQUEN = T.SEQREC AND "
                                   "R.NUMPAR = T.PARREC AND R.SUBPAR = T.SUBREC WHERE T.SEQREC = '%1'")
                        .arg(Seq(11))),
              QStringLiteral("1:C2/100.00 4:A2/50.00 5:A2/50.00"));
}

// PROCESSATITULOS over instalments changed without the window: titles follow the due date
// and value, an instalment cancelled or given a bearer that makes no titles loses its open
// title, a title of another bearer is replaced (and points to its replacement), a received
// instalment's title becomes paid, and two balances of one instalment get one title between
// them without stopping the routine. A second run changes nothing.
TEST_F(JanelaAjuste, ProcessaTitulosAcompanhaAsParcelas)
{
    // Written with the triggers off, as if the instalments had changed elsewhere: every
    // instalment of 903911, 903913 and 903914 with bearer 2 (makes titles) and a title each;
    // then 903911 ' 1' moved to bearer 3 (makes none), ' 2' cancelled, ' 3' with a title of
    // bearer 4, 903913's title with an old due date and value.
    Executa(QStringLiteral(
                "SET session_replication_role = replica; "
                "UPDATE ZV_REC SET PORTAD = 2 WHERE SEQUEN IN ('%1', '%2', '%3'); "
                "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, DATVEN, VLRTIT, FLGEST) VALUES "
                "('001', '   9039111', '001', '%1', ' 1', ' 0', 2, CURRENT_DATE + 10, 100, 'A'), "
                "('001', '   9039112', '001', '%1', ' 2', ' 0', 2, CURRENT_DATE + 40, 50, 'A'), "
                "('001', '   9039113', '001', '%1', ' 3', ' 0', 4, CURRENT_DATE + 70, 60, 'A'), "
                "('001', '   9039131', '001', '%2', ' 1', ' 0', 2, CURRENT_DATE, 1, 'A'), "
                "('001', '   9039141', '001', '%3', ' 1', ' 0', 2, CURRENT_DATE + 13, 50, 'A'); "
                "UPDATE ZV_REC SET FLGEST = 'C' WHERE SEQUEN = '%1' AND NUMPAR = ' 2'; "
                "UPDATE ZV_REC SET PORTAD = 3 WHERE SEQUEN = '%1' AND NUMPAR = ' 1'; "
                "SET session_replication_role = origin;")
                .arg(Seq(11), Seq(13), Seq(14)));
    const auto titulos = [](int venda) {
        return Texto(QStringLiteral("SELECT string_agg(TRIM(T.PARREC) || '/' || TRIM(T.SUBREC) || ':' || T.FLGEST || T.PORTAD "
                                    "|| '/' || T.VLRTIT || CASE WHEN T.SEQCAN IS NULL THEN '' ELSE '>' || (SELECT N.FLGEST || "
                                    "N.PORTAD FROM ZV_TIT N WHERE N.CODFIL = T.CODFIL AND N.SEQUEN = T.SEQCAN) END, ' ' "
                                    "ORDER BY T.PARREC, T.SUBREC, T.FLGEST DESC) FROM ZV_TIT T WHERE T.SEQREC = '%1'")
                         .arg(Seq(venda)));
    };
    ProcessaTitulos();
    const struct {
        int venda;
        const char* esperado;
    } casos[] = {
        // ' 1' and ' 2' lose their open titles; ' 3' gets one of its own bearer, the old one
        // pointing to it.
        {11, "1/0:C2/100.00 2/0:C2/50.00 3/0:C4/60.00>A2 3/0:A2/60.00"},
        // The title follows the instalment's value (and due date, below).
        {13, "1/0:A2/90.00"},
        // The received ' 1'/' 0' has its title paid; its open balances ' 1'/' 1' and ' 1'/' 2'
        // share the instalment number already titled: none more, and no failure.
        {14, "1/0:P2/50.00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(titulos(c.venda), QString::fromLatin1(c.esperado)) << c.venda;
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_TIT T JOIN ZV_REC R ON R.CODFIL = T.FILREC AND R.SEQUEN = "
                                   "T.SEQREC AND R.NUMPAR = T.PARREC AND R.SUBPAR = T.SUBREC WHERE T.SEQREC IN ('%1', '%2') "
                                   "AND T.FLGEST = 'A' AND T.DATVEN = R.DATVEN")
                        .arg(Seq(11), Seq(13))),
              2);
    const QString antes = titulos(11) + titulos(13) + titulos(14);
    ProcessaTitulos();
    EXPECT_EQ(titulos(11) + titulos(13) + titulos(14), antes);
}

namespace {
class CartoesNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(CartoesNoPrograma, AbremPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmCartoes, nullptr) << "made at start-up";
    ASSERT_NE(dmManutTitulos, nullptr) << "made at start-up";
    const struct {
        const char* menu;
        const char* nome;
    } janelas[] = {{"A Receber > Vendas > Cartões", "frmcartoes"}, {"A Receber > Vendas > Ajustar", "frmManutTitulos"}};
    for (const auto& j : janelas) {
        QAction* item = principal->ItemMenu(QString::fromUtf8(j.menu));
        ASSERT_NE(item, nullptr) << j.menu;
        item->trigger();
        ZVPrograma::Espera(50);
        QWidget* w = principal->LocalizaFormulario(QString::fromLatin1(j.nome));
        ASSERT_NE(w, nullptr) << j.nome << caixas.join(" | ").toStdString();
        EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
    }
    auto* cartoes = qobject_cast<TfrmCartoes*>(principal->LocalizaFormulario(QStringLiteral("frmcartoes")));
    ASSERT_NE(cartoes, nullptr);
    EXPECT_EQ(cartoes->Dm(), dmCartoes);
    EXPECT_GT(cartoes->cbCartao->count(), 1);
    auto* ajuste = qobject_cast<TfrmManutTitulos*>(principal->LocalizaFormulario(QStringLiteral("frmManutTitulos")));
    ASSERT_NE(ajuste, nullptr);
    EXPECT_EQ(ajuste->Dm(), dmManutTitulos);
}
