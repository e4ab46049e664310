// The equipment search driven as a person uses it: the type tree, the locked customer, the
// sub-type search run for real on the server, and how every close ends.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDBUEQP.h"
#include "ZVDLCPAR.h"
#include "ZVFBUEQP.h"
#include "ZVFLCPAR.h"
#include "ZVUDataHora.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>

namespace {
class Equipamentos : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmBusEqui();
        DefineParceiroSelecionado(QString(), QString());
    }
    void TearDown() override
    {
        DefineParceiroSelecionado(QString(), QString());
        delete frmBusEqui;
        delete dmBusEqui;
        delete frmAchaPar;
        delete dmAchaPar;
        PesquisaTeste::TearDown();
    }
    static QTreeWidgetItem* Tipo(TfrmBusEqui& d, const QString& nome)
    {
        const auto achados = d.cb_equi->findItems(nome, Qt::MatchExactly | Qt::MatchRecursive);
        return achados.isEmpty() ? nullptr : achados.first();
    }
    static QSet<QString> Sequencias()
    {
        QSet<QString> r;
        TZQuery* q = dmBusEqui->qr_buseqp;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    TfrmBusEqui* f = nullptr;
};
} // namespace

TEST_F(Equipamentos, ChaveExistenteRespondeSemJanela)
{
    int mostrados = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase&) { ++mostrados; });
    QString fil = "001", seq = "         3";
    ASSERT_TRUE(f->LocalizaEquipamento(fil, seq));
    EXPECT_EQ(fil + seq, "001         3");
    EXPECT_EQ(mostrados, 0);

    // Not in stored form: the dialog; closed with nothing chosen, both variables empty.
    seq = "3";
    EXPECT_FALSE(f->LocalizaEquipamento(fil, seq));
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(fil.isEmpty() && seq.isEmpty());
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum equipamento foi selecionado.|Informação|2"});
}

TEST_F(Equipamentos, ClienteTravadoESubtiposDoisNiveisAbaixo)
{
    DefineParceiroSelecionado("001", "     7");
    DefineRoteiroPesquisas([this](TfrmAchaBase& base) {
        auto& d = static_cast<TfrmBusEqui&>(base);
        EXPECT_EQ(d.windowTitle(), "Busca Equipamento");
        // The customer of the caller, locked.
        EXPECT_FALSE(d.cb_filcli->isEnabled());
        EXPECT_FALSE(d.ed_codcli->isEnabled());
        EXPECT_EQ(d.cb_filcli->currentData().toString(), "001");
        EXPECT_EQ(d.ed_nomcli->text(), "JOAO");
        // The type tree, by name at each level.
        ASSERT_EQ(d.cb_equi->topLevelItemCount(), 2);
        EXPECT_EQ(d.cb_equi->topLevelItem(0)->text(0), "INFORMÁTICA");
        EXPECT_EQ(d.cb_equi->topLevelItem(0)->childCount(), 2);
        ASSERT_NE(Tipo(d, "PLACA-MÃE"), nullptr);
        EXPECT_EQ(Tipo(d, "PLACA-MÃE")->parent(), Tipo(d, "COMPUTADOR"));
        EXPECT_FALSE(d.cb_equi->isEnabled());
        EXPECT_FALSE(d.ck_filho->isEnabled());

        // No type: all of the customer's equipment.
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(), (QSet<QString>{"1", "2", "3", "4"}));

        // One type only.
        d.Marca("ck_teq");
        EXPECT_TRUE(d.cb_equi->isEnabled());
        EXPECT_TRUE(d.ck_filho->isEnabled());
        d.cb_equi->setCurrentItem(Tipo(d, "INFORMÁTICA"));
        // Enter in the type tree moves on.
        d.Tecla(Qt::Key_Return, "cb_equi");
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.focusWidget(), d.cb_equi);
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(dmBusEqui->qr_buseqp->Active()) << "no equipment of the root type itself";
        d.cb_equi->setCurrentItem(Tipo(d, "COMPUTADOR"));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(), (QSet<QString>{"1"}));

        // The type and every sub-type, two levels down included.
        d.Marca("ck_filho");
        d.cb_equi->setCurrentItem(Tipo(d, "INFORMÁTICA"));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(), (QSet<QString>{"1", "2", "3"}));

        // Esc after a row became current ends with that row.
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Escape);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaEquipamento(fil, seq));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(seq.size(), 10);
    EXPECT_TRUE(QSet<QString>({"1", "2", "3"}).contains(seq.trimmed()));
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum equipamento satisfaz a condição.|Informação|2"});
}

TEST_F(Equipamentos, ClienteExigidoEDigitadoOuEscolhidoNaPesquisaDeParceiros)
{
    DefineRoteiroPesquisas([this](TfrmAchaBase& base) {
        if (base.objectName() == "frmAchaPar") {
            // The partner search opened by the code field: the user picks D'AVILA.
            base.Digita("edNomeInicia", "D'AV");
            base.Tecla(Qt::Key_F4);
            base.Tecla(Qt::Key_Return);
            return;
        }
        auto& d = static_cast<TfrmBusEqui&>(base);
        EXPECT_TRUE(d.ed_codcli->isEnabled());
        EXPECT_EQ(d.cb_filcli->currentIndex(), -1);
        d.Tecla(Qt::Key_F4);
        d.EscolheItem("cb_filcli", "001 (Matriz)");
        d.Digita("ed_codcli", "7");
        d.Tecla(Qt::Key_Return);
        EXPECT_EQ(d.ed_codcli->text(), "     7");
        EXPECT_EQ(d.ed_nomcli->text(), "JOAO");
        // An unknown code: the partner search, and its choice comes back.
        d.Digita("ed_codcli", "98");
        d.Tecla(Qt::Key_Tab);
        EXPECT_EQ(d.ed_codcli->text(), "     8");
        EXPECT_EQ(d.ed_nomcli->text(), "D'AVILA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(), (QSet<QString>{"5"}));
        d.Tecla(Qt::Key_F12);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaEquipamento(fil, seq));
    EXPECT_EQ(fil + seq, "001         5");
    EXPECT_EQ(Mostradas(), QStringList{"Informe a Filial do Cliente.\rInforme o Código do Cliente.\r|Aviso|1"});
}

TEST_F(Equipamentos, ClientePreselecionadoInexistenteVaiAPesquisaDeParceiros)
{
    // The preselected customer is loaded as on leaving the code field: one that does not
    // exist opens the partner search, and the customer chosen there is locked.
    DefineParceiroSelecionado("001", "    98");
    QStringList abertos;
    DefineRoteiroPesquisas([&](TfrmAchaBase& base) {
        abertos << base.objectName();
        if (base.objectName() == "frmAchaPar") {
            base.Digita("edNomeInicia", "D'AV");
            base.Tecla(Qt::Key_F4);
            base.Tecla(Qt::Key_Return);
            return;
        }
        auto& d = static_cast<TfrmBusEqui&>(base);
        EXPECT_FALSE(d.ed_codcli->isEnabled());
        EXPECT_EQ(d.ed_codcli->text(), "     8");
        EXPECT_EQ(d.ed_nomcli->text(), "D'AVILA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(), (QSet<QString>{"5"}));
        d.Tecla(Qt::Key_F12);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaEquipamento(fil, seq));
    EXPECT_EQ(fil + seq, "001         5");
    EXPECT_EQ(abertos, (QStringList{"frmAchaPar", "frmBusEqui"}));
}

TEST_F(Equipamentos, SubtiposNosDoisDialetos)
{
    TFiltroEquipamento filtro{"001", "     7", "001", "         1", true};
    auto texto = [&] {
        TZQuery q(nullptr);
        TSqlAdd sql(&q);
        MontaSqlEquipamentos(sql, filtro);
        return q.SQL().Text();
    };
    const QString pg = texto();
    EXPECT_TRUE(pg.contains("   AND EQP.FILTEQ||EQP.SEQTEQ IN (SELECT codigo FROM (")) << pg.toStdString();
    EXPECT_TRUE(pg.contains("connectby(")) << pg.toStdString();
    EXPECT_TRUE(pg.contains(",'001         1', 0, '~')")) << pg.toStdString();
    EXPECT_TRUE(pg.contains("t. CODFIL||SEQUEN")) << pg.toStdString();

    DefineTipoBanco(tbOracle);
    const QString ora = texto();
    DefineTipoBanco(tbPostgreSQL);
    EXPECT_TRUE(ora.contains("START WITH (CODFIL||SEQUEN) = ('001         1')")) << ora.toStdString();
    EXPECT_TRUE(ora.contains("CONNECT BY PRIOR (CODFIL||SEQUEN) = (FILTEQ||SEQTEQ)")) << ora.toStdString();
    EXPECT_TRUE(ora.contains("rownum as ordem ,CODFIL||SEQUEN")) << ora.toStdString();

    // Without components: the one type, its key quote-safe.
    filtro.componentes = false;
    filtro.sequenciaTipo = "1' OR '1'='1";
    EXPECT_TRUE(texto().contains("   AND EQP.SEQTEQ = '1'' OR ''1''=''1'"));
}
