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
