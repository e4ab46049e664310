// Where the keyboard is when the freight register goes back to its key: after a bill is saved
// with F12 and after an opened bill is abandoned with Esc, the next key is typed straight
// away, from the branch on, with Tab between the fields, as staff register bill after bill.
#include "ZVTesteFrete.h"

namespace {
// Typed into whatever control holds the focus, then Tab.
void DigitaNoFoco(const QString& texto)
{
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco) << "no control takes the keys";
    ZVControles::Teclas(foco, texto);
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}
} // namespace

TEST_F(JanelaFrete, ChaveSeguinteDigitadaDepoisDeGravarOuDesfazer)
{
    Abre();
    DigitaChave("10", "U", "", "131");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    ZVControles::Tecla(janela->DBCHAVEA, Qt::Key_F12);
    QApplication::processEvents();
    ASSERT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      131'").toInt(), 1);

    // Bill after bill: the saved one opened again by its key, then left with Esc, then again.
    for (const char* saida : {"F12", "Esc"}) {
        SCOPED_TRACE(saida);
        ASSERT_EQ(QApplication::focusWidget(), janela->EditFilial);
        ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Tab);
        DigitaNoFoco("10");
        DigitaNoFoco("U");
        DigitaNoFoco("");
        DigitaNoFoco("131");
        ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
        EXPECT_EQ(janela->EditCodigo->text().trimmed(), "10");
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("NUMNOT").AsString(), "      131");
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), "Q");
        ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_FALSE(janela->btOK->isEnabled());
    }
    EXPECT_EQ(QApplication::focusWidget(), janela->EditFilial);
}

// A bill picked through "&Busca" that does not open (its carrier is refused to this user)
// leaves "&Busca" and F4 at hand for the next search.
TEST_F(JanelaFrete, BuscaRecusadaDeixaABuscaAMao)
{
    // Carrier 001/10 is a user's own partner: VePagtoFuncionario answers 0 for it.
    Sql("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILCLI, CODCLI) VALUES ('001', '    77', 'TRANSP', '001', '    10')");
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ, VLRTOT, CODMOE)"
        " VALUES ('001', '    881010', '001', '    10', 'U', '      131', 'T', 'F', 'A', CURRENT_DATE, CURRENT_DATE, 10, 10, 1)");
    int buscas = 0;
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase& d) {
        ++buscas;
        // Searched with the dialog's own F4, the bill picked, Enter.
        d.Tecla(Qt::Key_F4);
        TZQuery* q = d.Consulta();
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("NUMNOT")).toString().trimmed() == QLatin1String("131"))
                d.EscolheLinha(i);
        d.Tecla(Qt::Key_Return);
    });
    Abre();
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        mensagens.clear();
        QApplication::setActiveWindow(janela);
        ZVControles::Tecla(QApplication::focusWidget() ? QApplication::focusWidget() : janela.data(), Qt::Key_F4);
        QApplication::processEvents();
        EXPECT_EQ(buscas, vez) << "F4 opens the search";
        EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário sem permissão para registrar frete para este parceiro."});
        EXPECT_FALSE(janela->btOK->isEnabled());
        EXPECT_TRUE(janela->btBusca->isEnabled());
    }
}
