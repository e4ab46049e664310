// The issued-note and loose-title search driven as a person uses it, against the demo sales
// of April 2024 (series D1): 801/802 note 5001 of ECF 001 before and after its restart
// counter changed (CNT_RO 1 and 2), 803 note 5002 of MARIANA sold by CAIXA, imported from
// an XML, nature Compra, with a correction letter; 804 a SAT coupon on ECF 002 (series 123,
// CF-e 4567); loose titles 805 "LUZ-ABRIL" and 806/807 "AGUA-ABRIL" (the last of MARIANA).
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCNOT.h"
#include "ZVFLCPAR.h"
#include "ZVUSQLAD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Fixture for the note search, where one form serves both issued notes and loose titles. It counts
// how often the dialog was shown, which lets a test prove that a key was answered without one.
class LocalizaNF : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmLocalizaNF();
    }
    void TearDown() override
    {
        delete frmLocalizaNF;
        // The customer filter belongs to a form that works with the partner search, so that global
        // form is removed as well; deleting it while null does nothing.
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    // Registers the steps to run on the note dialog. The function is copied into the handler
    // because it is called later, after this method has returned; an empty one only counts the
    // showings.
    void Roteiro(std::function<void(TfrmLocalizaNF&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            auto* n = qobject_cast<TfrmLocalizaNF*>(&d);
            // The handler is called for any search dialog, so those of another class are ignored
            // and not counted.
            if (!n)
                return;
            ++mostrados;
            if (r)
                r(*n);
        });
    }
    // Lists the found sales in the order of the query, so comparisons also check the sorting. A
    // closed query gives an empty list instead of being read, and the walk leaves the cursor at
    // the end.
    static QStringList Sequencias(TZQuery* q)
    {
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    static void Periodo(TfrmLocalizaNF& d)
    {
        d.Marca("ch_Periodo");
        d.DefineData("dt_PerIni", QDate(2024, 4, 1));
        d.DefineData("dt_PerFim", QDate(2024, 4, 30));
    }
    TfrmLocalizaNF* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(LocalizaNF, UmaNotaOuUmTituloRespondemSemJanela)
{
    Roteiro(nullptr);
    QString fil = "001", ser = "D1", ecf = "002", num = "  5003";
    // Starts at -1 so that the expected 0 can only have been written by the search.
    int cnt = -1;
    ASSERT_TRUE(f->LocalizaNotaFiscal(fil, ser, ecf, num, cnt));
    EXPECT_EQ(cnt, 0);
    EXPECT_EQ((QStringList{fil, ser, ecf, num}), (QStringList{"001", "D1", "002", "  5003"}));

    QString tfil = "001", tser = "D1", tnum, avu = "LUZ-ABRIL", cli, fcli;
    // The number, customer and customer branch go in empty and come back filled from the title.
    // The final true means that no dialog may open when nothing fits.
    ASSERT_TRUE(f->LocalizaTituloAvulso(tfil, tser, tnum, avu, cli, fcli, true));
    EXPECT_EQ((QStringList{tfil, tser, tnum, avu, cli, fcli}),
              (QStringList{"001", "D1", "  6001", "LUZ-ABRIL", "     7", "001"}));
    // Notes and titles share this form, so the title mode must be undone when the call ends, or
    // the next note search would run as a title search.
    EXPECT_EQ(f->windowTitle(), "Busca de Notas Fiscais Emitidas") << "the caption comes back";
    EXPECT_FALSE(f->ModoTituloAvulso());

    // A blank key part, a code not found, a quote: no title, and no dialog when asked so.
    for (QString codigo : {QString(), QString("LUZ"), QString("LUZ-ABRIL' OR '1'='1")}) {
        // "LUZ" is only the start of an existing code, so the code must match in full. The quoted
        // variant must be taken as plain text; as SQL its condition would be true for every row.
        QString a = "001", b = "D1", c, d = codigo, e, g;
        EXPECT_FALSE(f->LocalizaTituloAvulso(a, b, c, d, e, g, true)) << codigo.toStdString();
        EXPECT_EQ(d, codigo);
    }
    // Covers the whole test: neither the two hits nor the three misses opened the dialog or showed
    // a message.
    EXPECT_EQ(mostrados, 0);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(LocalizaNF, ChaveVaziaAbreSemFiltroEFiltrosDaJanelaAchamANota)
{
    // The key passed below is empty, so there is nothing to look up and the dialog opens idle,
    // waiting for the user's filters.
    Roteiro([](TfrmLocalizaNF& d) {
        EXPECT_EQ(d.windowTitle(), "Busca de Notas Fiscais Emitidas");
        EXPECT_FALSE(d.Consulta()->Active()) << "no automatic search";
        EXPECT_TRUE(d.Controle("pnFiltros")->isVisible());
        EXPECT_FALSE(d.btOK->isEnabled());
        EXPECT_FALSE(d.btCancelar->isEnabled());
        EXPECT_FALSE(d.ed_NumDoc->isEnabled()) << "the document group waits for its box";

        // Only the correction-letter box: a valid filter on its own.
        d.Marca("ch_CartaCorrecao");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"803"});
        EXPECT_FALSE(d.btPesquisar->isEnabled());
        EXPECT_TRUE(d.btCancelar->isEnabled());
        EXPECT_TRUE(d.btOK->isEnabled());
        EXPECT_FALSE(d.ch_Periodo->isEnabled()) << "the filters wait while a result is shown";
        EXPECT_EQ(d.Grade()->FiguraCelula(0, "FLGEST"), 9) << "a cancelled note";
        d.Tecla(Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << "Esc cancels the result first";
        EXPECT_FALSE(d.Consulta()->Active());
        EXPECT_TRUE(d.btPesquisar->isEnabled());
        EXPECT_TRUE(d.ch_Periodo->isEnabled());
        // Filters are combined, and this box alone already finds 803. Left ticked, it would hide a
        // broken customer or seller filter in the next search.
        d.Marca("ch_CartaCorrecao", false);

        // The customer typed and padded, the seller from its list, in April.
        Periodo(d);
        d.Marca("ch_Cliente");
        // A customer is identified by branch and code together, so the branch is chosen before the
        // code is confirmed.
        d.cb_FilCli->setCurrentIndex(d.cb_FilCli->findData("001"));
        d.Digita("cd_CodCli", "11");
        // Enter on the field does the lookup: "11" becomes the stored form, padded to six
        // characters, and the name is filled in.
        d.Tecla(Qt::Key_Return, "cd_CodCli");
        EXPECT_EQ(d.cd_CodCli->text(), "    11");
        EXPECT_EQ(d.ed_NomCli->text(), "MARIANA");
        d.Marca("ch_Vendedor");
        d.EscolheItem("cb_ApeVen", "CAIXA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"803"});
        d.Tecla(Qt::Key_Return, "gd_NF");
    });
    QString fil, ser, ecf, num;
    int cnt = -1;
    ASSERT_TRUE(f->LocalizaNotaFiscal(fil, ser, ecf, num, cnt));
    EXPECT_EQ((QStringList{fil, ser, ecf, num}), (QStringList{"001", "D1", "001", "  5002"}));
    // The counter comes from the chosen row, like the other key parts, and replaces the -1 passed
    // in.
    EXPECT_EQ(cnt, 2);
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(LocalizaNF, NotaRepetidaDepoisDoReinicioMostraAsDuasEOKDevolveOContador)
{
    Roteiro([](TfrmLocalizaNF& d) {
        // Two sales share the key passed below, so the form cannot answer alone: it runs the
        // search itself and opens on the result.
        EXPECT_TRUE(d.ModoPreFiltrado());
        EXPECT_FALSE(d.Controle("pnFiltros")->isVisible()) << "the filter panel is collapsed";
        EXPECT_TRUE(d.ch_Documento->isChecked());
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"802", "801"})) << "latest sale first";
        // Row 1 is the second one, sale 801, from before the restart. That is why the counter
        // returned is 1 and not the 2 of the latest sale.
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_F12);
    });
    QString fil = "001", ser = "D1", ecf = "001", num = "  5001";
    int cnt = -1;
    ASSERT_TRUE(f->LocalizaNotaFiscal(fil, ser, ecf, num, cnt));
    EXPECT_EQ(cnt, 1);
    EXPECT_EQ(num, "  5001");
    // The form object lives on between calls, so the filters filled from this key must not remain
    // for the next search.
    EXPECT_FALSE(f->ModoPreFiltrado());
    EXPECT_FALSE(f->ch_Documento->isChecked()) << "the filters are cleared afterwards";
    EXPECT_TRUE(f->ed_SerDoc->text().isEmpty());

    // Esc while it shows the matches of a key closes the dialog; the key stays as passed.
    Roteiro([](TfrmLocalizaNF& d) {
        EXPECT_TRUE(d.Consulta()->Active());
        // In a search started by the user the first Esc only drops the result; here there are no
        // filters to go back to, so one Esc ends the dialog.
        d.Tecla(Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    // Neither matching sale has the counter 7, so finding it unchanged proves that a cancelled
    // search writes nothing back.
    cnt = 7;
    EXPECT_FALSE(f->LocalizaNotaFiscal(fil, ser, ecf, num, cnt));
    EXPECT_EQ(cnt, 7);
    EXPECT_EQ(mostrados, 2);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(LocalizaNF, TitulosRepetidosAbremPreenchidosEOKDevolveOEscolhido)
{
    Roteiro([](TfrmLocalizaNF& d) {
        EXPECT_EQ(d.windowTitle(), "Busca de Títulos Avulsos");
        EXPECT_TRUE(d.Controle("pnFiltros")->isVisible());
        EXPECT_TRUE(d.ed_EcfDoc->text().isEmpty());
        // Branch and series of the key (the code is not part of the filter).
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"807", "806", "805"}));
        // The title mode swaps columns: the title code appears and APEUSU goes away. The form must
        // restore the note columns when it returns.
        EXPECT_TRUE(d.Grade()->CamposMostrados().contains("CODAVU", Qt::CaseInsensitive));
        EXPECT_FALSE(d.Grade()->CamposMostrados().contains("APEUSU", Qt::CaseInsensitive));
        // Row 0 is sale 807, the one of customer 11; 806 has the same title code, so the number
        // and customer returned tell which of the two was taken.
        d.EscolheLinha(0);
        d.Clica("btOK");
    });
    QString fil = "001", ser = "D1", num, avu = "AGUA-ABRIL", cli, fcli;
    ASSERT_TRUE(f->LocalizaTituloAvulso(fil, ser, num, avu, cli, fcli, true));
    EXPECT_EQ((QStringList{fil, ser, num, avu, cli, fcli}),
              (QStringList{"001", "D1", "  6003", "AGUA-ABRIL", "    11", "001"}));
    EXPECT_FALSE(f->ModoTituloAvulso());
    // An empty column list is accepted too, since only a leftover title column would show that the
    // mode was not undone.
    EXPECT_TRUE(f->Grade()->CamposMostrados().isEmpty() || !f->Grade()->CamposMostrados().contains("CODAVU", Qt::CaseInsensitive));

    // Not found, dialog allowed: shown with the document filter of the passed key, searching.
    mensagens.clear();
    // This time the last argument is false, so a code that does not exist leads to the dialog. It
    // searches by the number passed along, which finds 805.
    Roteiro([](TfrmLocalizaNF& d) {
        EXPECT_TRUE(d.ch_Documento->isChecked());
        EXPECT_EQ(d.ed_NumDoc->text(), "  6001");
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"805"});
        d.Clica("btCancelar");
        EXPECT_FALSE(d.btOK->isEnabled());
        // After the result is cancelled there is no row to return, so F12 must leave the dialog
        // open.
        d.Tecla(Qt::Key_F12);
        EXPECT_TRUE(d.isVisible());
    });
    // The key variables are also outputs and still hold the title chosen above, so they are set
    // again before the next call.
    fil = "001";
    ser = "D1";
    num = "  6001";
    avu = "NAO-EXISTE";
    EXPECT_FALSE(f->LocalizaTituloAvulso(fil, ser, num, avu, cli, fcli, false));
    EXPECT_EQ(avu, "NAO-EXISTE");
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(LocalizaNF, CadaVerificacaoMostraASuaMensagem)
{
    // Each entry prepares the filters for one refusal and names the message expected. The checks
    // stop at the first failure, so an entry may fill in some fields only to get past an earlier
    // check.
    struct Caso {
        const char* nome;
        std::function<void(TfrmLocalizaNF&)> ajuste;
        QString esperado;
    } casos[] = {
        {"nenhum filtro", [](TfrmLocalizaNF&) {}, "É necessário pelo menos um filtro para a pesquisa."},
        {"sem data inicial", [](TfrmLocalizaNF& d) { d.Marca("ch_Periodo"); }, "Selecione a data inicial do campo período!"},
        {"período invertido",
         [](TfrmLocalizaNF& d) {
             d.Marca("ch_Periodo");
             d.DefineData("dt_PerIni", QDate(2024, 4, 2));
             d.DefineData("dt_PerFim", QDate(2024, 4, 1));
         },
         "Data inicial do campo período não pode ser maior que a final!"},
        {"vendedor vazio", [](TfrmLocalizaNF& d) { d.Marca("ch_Vendedor"); }, "Selecione um vendedor."},
        {"avulso vazio",
         [](TfrmLocalizaNF& d) {
             d.Marca("ch_CodAvulsoIniCom");
             d.Marca("ch_CodAvulsoContem");
         },
         "Informe o código do Título Avulso!"},
        {"só contém vazio",
         [](TfrmLocalizaNF& d) {
             // One of the two title texts is enough: with "LUZ" in the first, the empty second is
             // not reported. The period without dates is there to be the next complaint, which
             // proves that the title check was passed.
             d.Marca("ch_CodAvulsoIniCom");
             d.Digita("ed_CODAVUIniCom", "LUZ");
             d.Marca("ch_CodAvulsoContem");
             d.Marca("ch_Periodo");
         },
         "Selecione a data inicial do campo período!"},
        {"série SAT vazia", [](TfrmLocalizaNF& d) { d.Marca("ck_FiltraSerieSat"); }, "Informe a série do SAT."},
        {"série SAT com letra",
         [](TfrmLocalizaNF& d) {
             // Digits followed by a letter: the whole text has to be numeric, not just its
             // beginning.
             d.Marca("ck_FiltraSerieSat");
             d.Digita("ed_FiltraSerieSat", "12a");
         },
         "Série do SAT deve conter apenas números."},
        {"CF-e vazio", [](TfrmLocalizaNF& d) { d.Marca("ck_FiltraNumeroCFeSat"); }, "Informe o número do CF-e-SAT."},
        {"CF-e com letra",
         [](TfrmLocalizaNF& d) {
             d.Marca("ck_FiltraNumeroCFeSat");
             d.Digita("ed_FiltraNumeroCFeSat", "x");
         },
         "Número do CF-e-SAT deve conter apenas números."},
        {"valor vazio",
         [](TfrmLocalizaNF& d) {
             // Only the lower value is given; the range needs both ends.
             d.Marca("ch_Valor");
             d.Digita("ed_ValIni", "10");
         },
         "Preencha corretamente os valores!"},
        {"valores invertidos",
         [](TfrmLocalizaNF& d) {
             // The amounts must be compared as numbers. Compared as text, "100,00" comes before
             // "50" because 1 sorts before 5, and the reversed range would be accepted.
             d.Marca("ch_Valor");
             d.Digita("ed_ValIni", "100,00");
             d.Digita("ed_ValFim", "50");
         },
         "O Valor inicial não pode ser maior que o final!"},
        {"natureza vazia", [](TfrmLocalizaNF& d) { d.Marca("ch_Natureza"); }, "Selecione uma natureza."},
        {"emissão vazia", [](TfrmLocalizaNF& d) { d.Marca("ch_TipoEmissao"); }, "Selecione o tipo de emissão."},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // The entry is captured by reference, which holds because the dialog runs and ends within
        // the same turn of the loop.
        Roteiro([&c](TfrmLocalizaNF& d) {
            c.ajuste(d);
            d.Tecla(Qt::Key_F4);
            EXPECT_FALSE(d.Consulta()->Active()) << c.nome;
        });
        QString a, b, e, n;
        int cnt = 0;
        EXPECT_FALSE(f->LocalizaNotaFiscal(a, b, e, n, cnt));
        EXPECT_EQ(Mostradas(), QStringList{c.esperado + "|Aviso|1"}) << c.nome;
        // The next person starts from empty filters.
        f->LimpaFiltros();
        for (QCheckBox* caixa : f->findChildren<QCheckBox*>())
            caixa->setChecked(false);
    }
    EXPECT_EQ(TfrmAchaBase::DataDe(f->dt_PerFim), QDate()) << "cleared";

    // Branch, series and ECF without a number: the slow-search question; No stops.
    mensagens.clear();
    resposta = idNo;
    Roteiro([](TfrmLocalizaNF& d) {
        d.Marca("ch_Documento");
        d.cb_FilDoc->setCurrentIndex(d.cb_FilDoc->findData("001"));
        d.Digita("ed_SerDoc", "d1");
        d.Digita("ed_EcfDoc", "1");
        d.Tecla(Qt::Key_F4);
        // The search first brings the document fields to stored form: the series in capitals and
        // the ECF padded to three characters, "1" becoming two blanks and a 1.
        EXPECT_EQ(d.ed_SerDoc->text(), "D1");
        EXPECT_EQ(d.ed_EcfDoc->text(), "  1");
        EXPECT_FALSE(d.Consulta()->Active());
        // Yes goes on; nothing in that ECF: the error and back to the filters.
        d.Digita("ed_EcfDoc", "9");
        // The answer is still No at this point, so the button asks the same question as F4 and
        // stops there; hence two equal messages and no "nothing found" error.
        d.Clica("btPesquisar");
        EXPECT_TRUE(d.btPesquisar->isEnabled());
        EXPECT_FALSE(d.btOK->isEnabled());
    });
    QString a, b, e, n;
    int cnt = 0;
    f->LocalizaNotaFiscal(a, b, e, n, cnt);
    EXPECT_EQ(Mostradas(), (QStringList{"Essa pesquisa fará uma busca demorada. Deseja continuar?|Aviso|3",
                                        "Essa pesquisa fará uma busca demorada. Deseja continuar?|Aviso|3"}));
    mensagens.clear();
    // With Yes the same kind of filter goes through to the server, so the question is now followed
    // by the error for an ECF without sales.
    resposta = idYes;
    f->LimpaFiltros();
    Roteiro([](TfrmLocalizaNF& d) {
        d.Marca("ch_Documento");
        d.cb_FilDoc->setCurrentIndex(d.cb_FilDoc->findData("001"));
        d.Digita("ed_SerDoc", "D1");
        d.Digita("ed_EcfDoc", "9");
        d.Clica("btPesquisar");
        EXPECT_FALSE(d.Consulta()->Active());
    });
    f->LocalizaNotaFiscal(a, b, e, n, cnt);
    EXPECT_EQ(Mostradas(), (QStringList{"Essa pesquisa fará uma busca demorada. Deseja continuar?|Aviso|3",
                                        "Nenhum registro satisfaz a condição|Erro|0"}));
}

TEST_F(LocalizaNF, FiltrosDaPesquisaNoServidor)
{
    // The base filter of all the entries below. Each group has a flag of its own, and values
    // without their flag are ignored: the series "XX" with no document flag still finds all seven
    // sales.
    TFiltroNotas abril;
    abril.periodo = true;
    abril.inicial = QDate(2024, 4, 1);
    abril.final = QDate(2024, 4, 30);
    struct Caso {
        const char* nome;
        std::function<void(TFiltroNotas&)> ajuste;
        // The expected sales are in the order of the query, latest first unless the entry sets
        // another one. An apostrophe in a value must give an empty list, not a server error and
        // not every row.
        QStringList esperado;
    } casos[] = {
        {"abril", [](TFiltroNotas&) {}, {"804", "803", "802", "807", "806", "805", "801"}},
        {"último dia inteiro", [](TFiltroNotas& x) { x.inicial = x.final = QDate(2024, 4, 22); }, {"804"}},
        {"documento sem ECF", [](TFiltroNotas& x) { x.documento = true; x.filDoc = "001"; x.serDoc = "D1"; x.numDoc = "  5001"; },
         {"802", "801"}},
        {"documento com ECF", [](TFiltroNotas& x) { x.documento = true; x.filDoc = "001"; x.serDoc = "D1"; x.ecfDoc = "002"; },
         {"804"}},
        {"documento sem a caixa", [](TFiltroNotas& x) { x.serDoc = "XX"; }, {"804", "803", "802", "807", "806", "805", "801"}},
        {"emissão externa", [](TFiltroNotas& x) { x.tipoEmissao = true; x.emissao = 1; }, {"803"}},
        {"emissão interna", [](TFiltroNotas& x) { x.tipoEmissao = true; x.emissao = 0; },
         {"804", "802", "807", "806", "805", "801"}},
        {"natureza", [](TFiltroNotas& x) { x.natureza = true; x.codNat = "2"; }, {"803"}},
        {"vendedor", [](TFiltroNotas& x) { x.vendedor = true; x.vendedorValor = "001  2"; }, {"803"}},
        {"cliente", [](TFiltroNotas& x) { x.cliente = true; x.filCli = "001"; x.codCli = "    11"; }, {"803", "807"}},
        {"cliente com apóstrofo", [](TFiltroNotas& x) { x.cliente = true; x.filCli = "001"; x.codCli = "1' OR '1'='1"; }, {}},
        {"valor", [](TFiltroNotas& x) { x.valor = true; x.valIni = "60.00"; x.valFim = "100.00"; }, {"803", "805", "801"}},
        {"avulso inicia com", [](TFiltroNotas& x) { x.avulsoIniCom = true; x.avulsoIniComTexto = " agua "; }, {"807", "806"}},
        {"avulso contém", [](TFiltroNotas& x) { x.avulsoContem = true; x.avulsoContemTexto = "abr"; }, {"807", "806", "805"}},
        {"carta de correção", [](TFiltroNotas& x) { x.cartaCorrecao = true; }, {"803"}},
        {"série SAT", [](TFiltroNotas& x) { x.serieSat = true; x.serieSatTexto = "123"; }, {"804"}},
        {"CF-e SAT", [](TFiltroNotas& x) { x.numeroSat = true; x.numeroSatTexto = "4568"; }, {}},
        {"títulos avulsos", [](TFiltroNotas& x) { x.tituloAvulso = true; }, {"807", "806", "805"}},
        {"ordem por documento", [](TFiltroNotas& x) { x.ordem = 1; x.documento = true; x.serDoc = "D1"; x.filDoc = "001";
                                                      // By date these five sales would read 804, 803, 807,
                                                      // 806, 805, so the expected list depends on ordem
                                                      // being 1.
                                                      x.valor = true; x.valIni = "0"; x.valFim = "99"; },
         {"805", "806", "807", "803", "804"}},
    };
    TdmLocalizaNF* dm = f->dm;
    for (const Caso& c : casos) {
        // Every entry changes its own copy, so a flag set by one cannot narrow the next.
        TFiltroNotas x = abril;
        c.ajuste(x);
        // Works on the data module directly, without the dialog and its checks, so values have to
        // be given in stored form: padded codes and amounts with a decimal point.
        dm->MontaPesquisa(x);
        dm->qr_DinLocalizaNF->Open();
        EXPECT_EQ(Sequencias(dm->qr_DinLocalizaNF), c.esperado) << c.nome;
        // Closed before the next turn builds another statement in the same query object.
        dm->qr_DinLocalizaNF->Close();
    }
    EXPECT_EQ(dm->CodigoNatureza("Compra"), "2");
    // An unknown name gives an empty code, and the quote in it is looked up as part of the name.
    EXPECT_EQ(dm->CodigoNatureza("Compra' OR '1'='1"), "");
}
