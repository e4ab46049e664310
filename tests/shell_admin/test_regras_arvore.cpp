// The rules of the users and roles registers that take values and give values, and the
// permission tree as the registers load and store it.
#include "ZVFLocalizaTreeView.h"
#include "ZVUArvorePermissoes.h"
#include "ZVUMensagem.h"
#include "ZVUPermissoes.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(RegrasUsuario, CodigoExterno)
{
    struct Caso {
        int codtab, codusu;
        const char* esperado;
    };
    for (const Caso& c : {Caso{5, 12, "0000006012"}, Caso{-3, 12, "0000997012"}, Caso{0, 1, "0000001001"},
                          Caso{998, 999, "0000999999"}})
        EXPECT_EQ(GeraCodigoExterno(c.codtab, c.codusu), QString::fromLatin1(c.esperado)) << c.codtab << " " << c.codusu;
    EXPECT_EQ(FormataCodigoExterno(" 42 "), "0000000042");
    EXPECT_EQ(FormataCodigoExterno("  "), "");
}

TEST(RegrasUsuario, Apelido)
{
    const QString f = "\n\r";
    struct Caso {
        const char* apelido;
        QString erros;
    };
    for (const Caso& c :
         {Caso{"MARIA", ""}, Caso{"ZELVAR", "A palavra \"ZELVAR\" é de uso interno, não pode ser usada como apelido!" + f},
          Caso{"", "Preencha o apelido do usuário!" + f},
          Caso{"1MARIA", "Apelido do usuário não deve começar com números." + f},
          Caso{"MA RI.A,", "Apelido do usuário não deve conter pontos, vírgulas ou espaços." + f},
          Caso{"9 X", "Apelido do usuário não deve começar com números." + f
                          + "Apelido do usuário não deve conter pontos, vírgulas ou espaços." + f},
          // The nickname is the database login: nothing that could end or extend a statement.
          Caso{"CAIXA\",PUBLIC--", "Apelido do usuário não deve conter pontos, vírgulas ou espaços." + f
                                       + "Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle." + f
                                       + "Apelido do usuário deve ter no máximo 10 caracteres." + f},
          Caso{"AB\"C", "Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle." + f},
          Caso{"AB;C", "Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle." + f},
          Caso{"AB\tC", "Apelido do usuário não deve conter aspas, ponto e vírgula ou caracteres de controle." + f},
          Caso{"ABCDEFGHIJ", ""},
          Caso{"ABCDEFGHIJK", "Apelido do usuário deve ter no máximo 10 caracteres." + f}})
        EXPECT_EQ(ValidaApelidoUsuario(QString::fromUtf8(c.apelido)), c.erros) << c.apelido;
}

TEST(RegrasUsuario, HorasESignat)
{
    struct Caso {
        const char* texto;
        const char* normal;
        int minutos;
    };
    for (const Caso& c : {Caso{"", "0:00", 0}, Caso{"8", "8:00", 480}, Caso{"7:30", "7:30", 450}, Caso{"30:00", "24:00", 1800}})
    {
        EXPECT_EQ(NormalizaHoraDia(c.texto), c.normal) << c.texto;
        EXPECT_EQ(MinutosHoraDia(c.texto), c.minutos) << c.texto;
    }
    EXPECT_EQ(NegaSignat(0), -2);
    EXPECT_EQ(NegaSignat(-5), 5);
    EXPECT_EQ(AvancaSignat(0), 3);
    EXPECT_EQ(AvancaSignat(98), 2);
    EXPECT_EQ(AvancaSignat(-7), -8);
}

namespace {
class Arvore : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return idOK;
        });
        MontaArvorePermissoes(&arvore, true);
        QObject::connect(&arvore, &QTreeWidget::itemChanged, &arvore, [this](QTreeWidgetItem* no, int) {
            const bool b = arvore.blockSignals(true);
            AplicaRegrasMarcacao(no);
            arvore.blockSignals(b);
        });
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    void Marca(int n, bool m) { NoPermissao(&arvore, n)->setCheckState(0, m ? Qt::Checked : Qt::Unchecked); }
    QTreeWidget arvore;
    QStringList mensagens;
};
} // namespace

TEST_F(Arvore, CargaEGravacaoMantemOQueAArvoreNaoEdita)
{
    // Positions above 432 come through a save unchanged; a short string is padded.
    QString guardada = QString(1000, 'N');
    guardada[4 - 1] = 'S';
    guardada[500 - 1] = 'S';
    guardada[999 - 1] = 'S';
    CarregaArvorePermissoes(&arvore, guardada);
    EXPECT_TRUE(NoMarcado(&arvore, 4));
    EXPECT_FALSE(NoMarcado(&arvore, 5));
    Marca(4, false);
    Marca(7, true);
    const QString gravada = GravaArvorePermissoes(&arvore, guardada);
    ASSERT_EQ(gravada.size(), 1000);
    EXPECT_EQ(gravada.mid(432), guardada.mid(432));
    EXPECT_EQ(gravada[3], 'N');
    EXPECT_EQ(gravada[6], 'S');

    CarregaArvorePermissoes(&arvore, "SS");
    const QString curta = GravaArvorePermissoes(&arvore, "SS");
    EXPECT_EQ(curta.size(), 1000);
    EXPECT_EQ(curta.left(2), "SS");
    EXPECT_EQ(curta.count('S'), 2);

    // Role pictures mark and never tick.
    QString papel(432, 'N');
    papel[9] = 'S';
    MarcaPermissoesPapeis(&arvore, papel);
    EXPECT_EQ(NoPermissao(&arvore, 10)->data(0, PapelImagem).toInt(), ImagemPermissaoPapel);
    EXPECT_EQ(NoPermissao(&arvore, 11)->data(0, PapelImagem).toInt(), -1);
    EXPECT_FALSE(NoMarcado(&arvore, 10));
}

TEST_F(Arvore, RegrasBIETransferencias)
{
    Marca(401, true);
    EXPECT_FALSE(NoMarcado(&arvore, 401));
    EXPECT_EQ(mensagens, QStringList{"Permissão \"400 - Usar Zelvar BI Browser\" é necessária!"});
    Marca(400, true);
    Marca(401, true);
    Marca(402, true);
    Marca(403, true);
    EXPECT_TRUE(NoMarcado(&arvore, 401));
    Marca(400, false);
    EXPECT_FALSE(NoMarcado(&arvore, 401));
    EXPECT_FALSE(NoMarcado(&arvore, 402));
    EXPECT_TRUE(NoMarcado(&arvore, 403));
    EXPECT_EQ(mensagens.size(), 1);

    QTreeWidgetItem* transferencias = NoPermissao(&arvore, 105);
    ASSERT_NE(transferencias, nullptr);
    // Its direct children follow it (the catalogue may give it none: two are hung here).
    for (int i = 0; i < 2; ++i) {
        auto* filho = new QTreeWidgetItem(transferencias, {QStringLiteral("filho")});
        filho->setCheckState(0, Qt::Unchecked);
    }
    transferencias->setCheckState(0, Qt::Checked);
    for (int i = 0; i < transferencias->childCount(); ++i)
        EXPECT_EQ(transferencias->child(i)->checkState(0), Qt::Checked);
    transferencias->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(transferencias->child(0)->checkState(0), Qt::Unchecked);
}

TEST_F(Arvore, BuscaPercorreEVolta)
{
    PrefixaLegendasPermissoes(&arvore);
    TfrmLocalizaTreeView busca;
    busca.TreeView = &arvore;
    busca.FormShow();
    const QList<QTreeWidgetItem*> nos = NosArvore(&arvore);
    QList<int> esperados;
    for (int i = 0; i < nos.size(); ++i)
        if (nos[i]->text(0).toUpper().contains("TRANSFER"))
            esperados << i;
    ASSERT_GE(esperados.size(), 2);
    busca.edLocalizar->setText("transfer");
    for (int i : esperados)
        EXPECT_EQ(busca.LocalizaProximoNo(), i);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(busca.LocalizaProximoNo(), 0);
    EXPECT_EQ(mensagens, QStringList{"Fim da pesquisa."});
    // After the end the search starts again after the first node.
    EXPECT_EQ(busca.LocalizaProximoNo(), esperados.first());
    busca.sbLocalizarClick();
    EXPECT_EQ(arvore.currentItem(), nos[esperados[1]]);

    mensagens.clear();
    busca.FormShow();
    busca.edLocalizar->setText("");
    EXPECT_EQ(busca.LocalizaProximoNo(), 0);
    EXPECT_EQ(busca.LocalizaProximoNo(), 0);
    EXPECT_EQ(mensagens.size(), 2);

    // A match on the first node moves on to the next match, not onto itself again.
    mensagens.clear();
    busca.FormShow();
    const QString primeiro = nos.first()->text(0);
    QList<int> comoPrimeiro;
    for (int i = 0; i < nos.size(); ++i)
        if (nos[i]->text(0).toUpper().contains(primeiro.toUpper()))
            comoPrimeiro << i;
    busca.edLocalizar->setText(primeiro);
    for (int i : comoPrimeiro)
        EXPECT_EQ(busca.LocalizaProximoNo(), i);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(busca.LocalizaProximoNo(), 0);
    EXPECT_EQ(mensagens, QStringList{"Fim da pesquisa."});
}

TEST_F(Arvore, BuscaSoMaiusculasAscii)
{
    QTreeWidget t;
    auto* a = new QTreeWidgetItem(&t, {QString::fromUtf8("Emissão de relatório")});
    new QTreeWidgetItem(a, {QString::fromUtf8("Relatório Éxtra")});
    TfrmLocalizaTreeView busca;
    busca.TreeView = &t;
    busca.FormShow();
    busca.edLocalizar->setText(QString::fromUtf8("RELATÓRIO"));
    EXPECT_EQ(busca.LocalizaProximoNo(), 0); // "relatório" has a lower-case ó: no match
    EXPECT_EQ(mensagens.size(), 1);
    busca.FormShow();
    busca.edLocalizar->setText(QString::fromUtf8("relatÓ"));
    EXPECT_EQ(busca.LocalizaProximoNo(), 0);
    busca.FormShow();
    busca.edLocalizar->setText(QString::fromUtf8("éxtra"));
    EXPECT_EQ(busca.LocalizaProximoNo(), 0); // É is not lower-cased either
    busca.FormShow();
    busca.edLocalizar->setText(QString::fromUtf8("xtra"));
    EXPECT_EQ(busca.LocalizaProximoNo(), 1);
}
