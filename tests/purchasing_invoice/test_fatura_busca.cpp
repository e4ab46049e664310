// An invoice chosen in the search opened by its key is the one the user picked: a cancelled
// invoice (with its cancellation sequence) is looked at, an active one under the same number
// is edited.
#include "ZVTesteFatura.h"

TEST_F(JanelaFatura, FaturaEscolhidaNaBuscaEAQueAbre)
{
    const struct {
        bool outraAtiva;
        const char* escolhida; // FLGEST of the row picked
        const char* sequen;    // the invoice that opens
        bool editavel;
    } casos[] = {
        {false, "D", "    872100", false},
        {true, "D", "    872100", false},
        {true, "A", "    872101", true},
    };
    FaturaGravada("D");
    Sql("UPDATE ZV_COM SET SEQCAN = '         9' WHERE SEQUEN = '    872100';"
        "UPDATE ZV_COM SET SEQFAT = NULL WHERE SEQFAT = '    872100'");
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.outraAtiva ? "with an active one, " : "alone, ") + "picked " + c.escolhida);
        if (c.outraAtiva && !Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQUEN = '    872101'").toInt())
            Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, TIPPAR, TIPNOT, NOTESP, CODSER, NUMNOT, FLGEST, DATCMP, DATOPE,"
                " CODMOE, VLRTOT, VLRLIQ, MOEJUR, CODSET, CODFPS, SITPIS, SITCOF, OBSFAT, SIGNAT) SELECT CODFIL, '    872101', FILFOR,"
                " CODFOR, TIPPAR, TIPNOT, NOTESP, CODSER, NUMNOT, 'A', DATCMP, DATOPE, CODMOE, 0, 0, MOEJUR, CODSET, CODFPS, SITPIS,"
                " SITCOF, 'Ativa', 2 FROM ZV_COM WHERE SEQUEN = '    872100'");
        const QString escolhida = c.escolhida;
        bool mostrou = false;
        DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
            mostrou = true;
            TZQuery* q = d.Consulta();
            for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
                if (q->ValorLinha(i, q->IndiceCampo("FLGEST")).toString() == escolhida)
                    d.EscolheLinha(i);
            d.Tecla(Qt::Key_F12);
        });
        mensagens.clear();
        DigitaChave("401", "FT", "555");
        EXPECT_TRUE(mostrou);
        EXPECT_FALSE(mensagens.contains("Aviso: Nenhum documento encontrado!")) << mensagens.join('|').toStdString();
        ASSERT_TRUE(dm->qrDin_Fatura->Active()) << mensagens.join('|').toStdString();
        EXPECT_EQ(dm->qrDin_Fatura->FieldByName("SEQUEN").AsString(), c.sequen);
        EXPECT_EQ(janela->btOK->isEnabled(), c.editavel);
        EXPECT_FALSE(janela->DBCODFOR->isEnabled()) << "the invoice is open, not the key";
        // Esc leaves it for the next key (the search was the active window: the register is again).
        QApplication::setActiveWindow(janela);
        QApplication::processEvents();
        ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(janela->DBCODFOR->isEnabled());
    }
}

// A cancelled invoice is only looked at: its interest and fine values take no typing, so
// nothing typed there is silently thrown away when the invoice is left.
TEST_F(JanelaFatura, CanceladaNaoAceitaJurosNemMultaDigitados)
{
    FaturaGravada("D");
    Sql("UPDATE ZV_COM SET VLTXJU = 1, VLTXMU = 2 WHERE SEQUEN = '    872100'");
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Tecla(Qt::Key_F12); });
    Abre();
    DigitaChave("401", "FT", "555");
    ASSERT_TRUE(dm->qrDin_Fatura->Active()) << mensagens.join('|').toStdString();
    ASSERT_EQ(dm->qrDin_Fatura->FieldByName("FLGEST").AsString(), "D");
    QApplication::setActiveWindow(janela);
    ClicaAba(janela->pcNegocios, 0);
    const struct {
        QLineEdit* campo;
        const char* coluna;
        const char* texto;
        int valor;
    } campos[] = {{janela->DBVLTXJU, "VLTXJU", "1,00", 1}, {janela->DBVLTXMU, "VLTXMU", "2,00", 2}};
    for (const auto& c : campos) {
        SCOPED_TRACE(c.coluna);
        // Clicked and typed over.
        c.campo->setFocus(Qt::MouseFocusReason);
        ZVControles::Tecla(c.campo, Qt::Key_A, Qt::ControlModifier);
        ZVControles::Teclas(c.campo, "7,00");
        ZVControles::Sai(c.campo);
        EXPECT_TRUE(c.campo->isReadOnly());
        EXPECT_EQ(c.campo->text(), QString(c.texto));
        EXPECT_EQ(dm->qrDin_Fatura->FieldByName(c.coluna).AsCurrency(), Currency(c.valor));
    }
    // Another invoice opened after it types as before.
    ZVControles::Tecla(janela->DBVLTXMU, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(janela->DBCODFOR->isEnabled());
    DigitaChave("401", "FT", "556");
    ASSERT_EQ(dm->qrDin_Fatura->State(), TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    ClicaAba(janela->pcNegocios, 0);
    janela->DBVLTXMU->setFocus(Qt::MouseFocusReason);
    ZVControles::Substitui(janela->DBVLTXMU, "3,00");
    ZVControles::Sai(janela->DBVLTXMU);
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("VLTXMU").AsCurrency(), Currency(3));
}

// F4 from the key bar's combos ("Buscar por" and the partner's branch, where the window
// opens) runs "&Busca", as from the key's other fields, instead of dropping the combo's list.
TEST_F(JanelaFatura, F4NosCombosDaChaveAbreABusca)
{
    FaturaGravada();
    int buscas = 0;
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase& d) {
        ++buscas;
        // The open invoices searched, FT/555 picked, OK.
        d.Marca("CheckBoxAbe");
        d.Tecla(Qt::Key_F4);
        TZQuery* q = d.Consulta();
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("NUMNOT")).toString().trimmed() == QLatin1String("555"))
                d.EscolheLinha(i);
        d.Tecla(Qt::Key_F12);
    });
    Abre();
    for (QComboBox* combo : {janela->EditFilial, janela->cmbBuscaPor}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        QApplication::setActiveWindow(janela);
        combo->setFocus(Qt::TabFocusReason);
        const int antes = buscas;
        mensagens.clear();
        ZVControles::Tecla(combo, Qt::Key_F4);
        QApplication::processEvents();
        QApplication::setActiveWindow(janela);
        EXPECT_EQ(buscas, antes + 1);
        EXPECT_FALSE(combo->view()->isVisible()) << "no list dropped";
        ASSERT_TRUE(dm->qrDin_Fatura->Active()) << mensagens.join('|').toStdString();
        EXPECT_EQ(dm->qrDin_Fatura->FieldByName("SEQUEN").AsString(), "    872100");
        EXPECT_EQ(janela->edNroNota->text(), "      555");
        EXPECT_TRUE(janela->BtDesativa->isEnabled()) << "an existing invoice is open";
        ZVControles::Tecla(janela, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(janela->btBusca->isEnabled());
    }
}
