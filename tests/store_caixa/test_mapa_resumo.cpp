// The daily cash summary map of branch 002 on 10/11/2026 (db/demo/920): the map record made in
// the cache and written by printing (twice: the same row), the refusals in their order (the
// rate limit after the record was saved), the lines and totals by the rate slots, the print to
// PDF with the rate headers, and the window opened from the started program's menu.
#include "ZVDMRDC.h"
#include "ZVFMRDC.h"
#include "ZVFPRINC.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "RBPOPMEN.h"
#include "ZVRtf.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace ZVControles;

// Drives the daily map through its window and compares what reaches the table, the line and total
// queries and the PDF. A test picks a branch and day, which loads or starts the map record, then
// types a number and prints; printing is what saves. The window, its data module and the tests'
// own SQL share one connection, so rows inserted by a test must be there before the day is picked.
// PrintTo sits in the namespace of QString because gtest finds it by argument-dependent lookup;
// with it, failures show quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(RegrasMapaResumo, CabecalhosDasAliquotas)
{
    // Only the first two digits of the rate code reach the column header, so "0700" and "0750"
    // both give "07%". A code that does not begin with digits, such as the "LIXO" filler, leaves
    // the bare "%".
    EXPECT_EQ(CabecalhoAliquota("1700"), "17%");
    EXPECT_EQ(CabecalhoAliquota("0700"), "07%");
    EXPECT_EQ(CabecalhoAliquota("0750"), "07%");
    EXPECT_EQ(CabecalhoAliquota("LIXO"), "%");
}

namespace {

class JanelaMapaResumo : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Messages are answered with OK at once and kept as "title: text", so no box blocks the
        // run and a test can compare the exact list, in order. An empty list means that nothing
        // was refused.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        // The session belongs to branch 001 while the tests work on branch 002. A record saved
        // under the session's branch, instead of the one chosen in the window, would therefore
        // show up in the CODFIL that is read back.
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        PermissoesSessao.fill(true);
        dm = std::make_unique<TdmMRDC>(nullptr, Conexao());
        janela = new TfrmMRDC(nullptr, dm.get());
        janela->resize(900, 500);
        Ativa(janela);
    }
    void TearDown() override
    {
        // Closing may only schedule the window's deletion, so the deferred deletes are delivered
        // by hand here. The QPointer is then null and the delete below does nothing; if the window
        // is still alive, that delete frees it. The module goes last because the window was given
        // a bare pointer to it.
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        // The handler captured this fixture, so it must be removed before the fixture is
        // destroyed.
        DefineRespostaMensagens(nullptr);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    void Escolhe002(const QDate& dia)
    {
        // Day and branch are both set before the date field is focused and left. The window thus
        // reacts to leaving the field with the complete key in place, as it would for a user
        // tabbing out.
        janela->cb_data->setDate(dia);
        Escolhe(janela->cb_filial, janela->cb_filial->findData("002"));
        janela->cb_data->setFocus();
        Sai(janela->cb_data);
    }
    // Turns a rate code into the number used in the column names ALIQ_n and T_ALIQ_n, which count
    // from 1: a rate at index 2 is read from ALIQ_3. A code that is not in the list gives 0, which
    // names no slot, so ask only for rates the day has.
    int Slot(const QString& codigo) const { return dm->Aliquotas.indexOf(codigo) + 1; }

    std::unique_ptr<TdmMRDC> dm;
    QPointer<TfrmMRDC> janela;
    QStringList mensagens;
};

TEST_F(JanelaMapaResumo, RecusasLinhasTotaisEImpressao)
{
    // A day without movement, then a number left empty: nothing is written.
    Escolhe002(QDate(2020, 1, 1));
    janela->bt_Imprimir->click();
    EXPECT_EQ(mensagens, QStringList{"Alerta: Não existe movimentação para o dia e filial informado"});
    Escolhe002(QDate(2026, 11, 10));
    EXPECT_EQ(dm->QryMapa->UpdateStatus(), TZUpdateStatus::usInserted) << "a new record, in the cache only";
    mensagens.clear();
    janela->bt_Imprimir->click();
    EXPECT_EQ(mensagens, QStringList{"Alerta: O campo Número Sequencial é obrigatório."});
    // The required number is checked before anything is written, so the record that was waiting in
    // the cache has not reached the table.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_MRD").toInt(), 0);

    mensagens.clear();
    DigitaESai(janela->ed_numero, "000015");
    janela->re_observ->setPlainText("Sem ocorrências");
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("mrdc.pdf");
    QString relatorio;
    // The print options keep the address of this string, and the same options serve the second
    // print further down. The string must therefore live as long as they are in use.
    o.relatorio = &relatorio;
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { janela->bt_Imprimir->click(); }, o), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(relatorio, "rp_MRDC");
    // One string checks the three sources of the row: the branch from the combo box, the number
    // from the typed field and the user code from the session, with its leading spaces kept.
    EXPECT_EQ(Valor("SELECT CODFIL || '/' || NUMERO || '/' || CODUSU FROM ZV_MRD").toString(), "002/000015/  1");
    const QString observacao = Valor("SELECT OBSERV FROM ZV_MRD").toString();
    // Plain text typed in the editor is stored as RTF. The comparison therefore goes back through
    // TextoParaEditor, and trimmed() drops whatever blank space or line end the conversion leaves
    // around the text.
    EXPECT_TRUE(EhRtf(observacao)) << observacao.toStdString();
    EXPECT_EQ(TextoParaEditor(observacao).trimmed(), "Sem ocorrências");

    // Three rates with tax on the day, the rest "LIXO".
    QStringList ordenadas = dm->Aliquotas.mid(0, 3);
    // Only the set of rates is checked, not which slot each one took. That is why the later checks
    // find their columns through Slot() instead of a fixed number.
    ordenadas.sort();
    EXPECT_EQ(ordenadas, (QStringList{"0700", "1200", "1700"}));
    // Three rates and four fillers make up the seven slots; comparing the whole tail of the list
    // also proves that its length is exactly seven.
    EXPECT_EQ(dm->Aliquotas.mid(3), QStringList(4, "LIXO"));
    // One line per serial and CRZ; the sums as the map defines them.
    TZQuery* l = dm->QryLinhas;
    ASSERT_EQ(l->RecordCount(), 2);
    l->First();
    // Formats with two decimals, a decimal comma and no thousands separator, so the queries give
    // "1150,00" where the printed page shows "1.150,00".
    auto v = [](TZQuery* q, const QString& c) { return q->FieldByName(c).AsCurrency().ParaTextoFixo(2, QLatin1Char(',')); };
    EXPECT_EQ(l->FieldByName("NUMSER").AsString() + "/" + l->FieldByName("CNT_RZ").AsString(), "BE092000000000000000921/50");
    // ALIQ_4 is the first slot after the three rates in use, so it holds a filler and must stay at
    // zero. The 17% and 07% columns are looked up by code because their slots may vary.
    EXPECT_EQ(QStringList({v(l, "VLRICM"), v(l, QString("ALIQ_%1").arg(Slot("1700"))), v(l, QString("ALIQ_%1").arg(Slot("0700"))),
                           v(l, "ALIQ_4"), v(l, "INSENT"), v(l, "NAOTRI"), v(l, "SUBSTI"), v(l, "VLRISS"), v(l, "CANCEL"),
                           v(l, "DESCON"), v(l, "VLR_GT"), l->FieldByName("CNTOPE").AsString()}),
              (QStringList{"1150,00", "500,00", "200,00", "0,00", "50,00", "30,00", "70,00", "5,00", "20,00", "10,00", "11250,00", "180"}));
    l->Next();
    EXPECT_EQ(v(l, "VLRICM") + "/" + v(l, "SUBSTI") + "/" + v(l, "VLR_GT"), "290,00/40,00/5290,00");
    TZQuery* t = dm->QryTotais;
    // The totals add up the two lines: 1150,00 + 290,00 = 1440,00 for VLRICM and 70,00 + 40,00 =
    // 110,00 for SUBSTI. At 17% the first line has 500,00, which leaves 250,00 for the second.
    EXPECT_EQ(v(t, "T_VLRICM") + "/" + v(t, QString("T_ALIQ_%1").arg(Slot("1700"))) + "/" + v(t, "T_SUBSTI"), "1440,00/750,00/110,00");

    const QString texto = TextoPdf(o.pdf);
    for (const char* esperado : {"MAPA RESUMO ECF", "CÓDIGO LOJA: 002", "NÚMERO: 000015", "17%", "12%", "07%", "Outros %", "ISENTAS",
                                 "BE092000000000000000921", "1.150,00", "1.440,00", "TOTAL", "OBSERVAÇÕES:", "Sem ocorrências",
                                 "Responsável pelo Estabelecimento", "ASSINATURA:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage pagina = PrimeiraPaginaPdf(o.pdf);
    EXPECT_GT(pagina.width(), pagina.height()) << "landscape";

    // Printed again: the same record, updated.
    DigitaESai(janela->ed_numero, "000016");
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { janela->bt_Imprimir->click(); }, o), 1);
    // A second insert would make the count 2, and a lost update would leave 000015 as the highest
    // number.
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || MAX(NUMERO) FROM ZV_MRD").toString(), "1/000016");
}

TEST_F(JanelaMapaResumo, ImprimeODiaDaTelaPeloMenuDeModelosComObservacaoRica)
{
    // 10/11 already has a map whose observation came formatted (RTF): the editor shows its text.
    Conexao()->ExecSQL("INSERT INTO ZV_MRD (CODFIL, DATOPE, FILUSU, CODUSU, NUMERO, OBSERV) VALUES ('002', DATE '2026-11-10', "
                       "'001', '  1', '000030', '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Caixa conferido\\b0\\par Sem faltas\\par}')");
    // The day is picked only after the row exists, because picking it is what loads the stored
    // map. Each \par turns into a line break, while the bold marks and the font table vanish from
    // the editor's text.
    Escolhe002(QDate(2026, 11, 10));
    EXPECT_EQ(janela->ed_numero->text(), "000030");
    EXPECT_EQ(janela->re_observ->toPlainText(), "Caixa conferido\nSem faltas");

    // A new number typed, then the day changed to 11/11 and F8 pressed in the date field: the
    // map of 11/11 is the one written and printed.
    DigitaESai(janela->ed_numero, "000031");
    // The field has the focus before its date changes and F8 arrives without leaving it, so the
    // usual reaction to leaving the field has not run yet. Printing has to take over the new day
    // itself, or 000031 would be written over the map of 10/11.
    janela->cb_data->setFocus();
    janela->cb_data->setDate(QDate(2026, 11, 11));
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("mrdc.pdf");
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { Tecla(janela->cb_data, Qt::Key_F8); }, o), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The row of 10/11 keeps 000030, so the number typed while that day was on screen went with
    // the change of day into the record of 11/11. The observation did the same, as the next check
    // shows.
    EXPECT_EQ(Valor("SELECT STRING_AGG(TO_CHAR(DATOPE, 'DD/MM') || '=' || NUMERO, ',' ORDER BY DATOPE) FROM ZV_MRD").toString(),
              "10/11=000030,11/11=000031");
    EXPECT_EQ(TextoParaEditor(Valor("SELECT OBSERV FROM ZV_MRD WHERE DATOPE = DATE '2026-11-11'").toString()).trimmed(),
              "Caixa conferido\nSem faltas");
    QString texto = TextoPdf(o.pdf);
    for (const char* esperado : {"11/11/2026", "NÚMERO: 000031", "Caixa conferido", "Sem faltas"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("rtf")) << "printed as text, not as markup";

    // The standard template chosen from the drop-down beside the button prints too.
    Escolhe002(QDate(2026, 11, 11));
    DigitaESai(janela->ed_numero, "000032");
    ASSERT_TRUE(janela->bt_Modelos->isVisible());
    // Proves that the template was really picked from the menu. Without it, a menu that never
    // opened or lacked the entry could only be guessed at from a failed print.
    bool escolhido = false;
    EXPECT_GE(ImprimeRelatorioDaAcao(
                  [&] {
                      // The choice is queued before the click because the click may not return
                      // until the menu closes; the timer then fires while the popup is open.
                      // Without an active popup it does nothing and the flag stays false.
                      QTimer::singleShot(0, [&] {
                          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                          if (!menu)
                              return;
                          for (QAction* a : menu->actions())
                              if (a->text() == "Padrão") {
                                  escolhido = true;
                                  // Making the entry active and then pressing Return picks it
                                  // through the menu's own key handling, as a user would.
                                  menu->setActiveAction(a);
                                  Tecla(menu, Qt::Key_Return);
                              }
                      });
                      janela->bt_Modelos->click();
                  },
                  o),
              1);
    EXPECT_TRUE(escolhido);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT NUMERO FROM ZV_MRD WHERE DATOPE = DATE '2026-11-11'").toString(), "000032");
    texto = TextoPdf(o.pdf);
    EXPECT_TRUE(texto.contains("NÚMERO: 000032")) << texto.toStdString();
}

TEST_F(JanelaMapaResumo, MaisDeSeteAliquotasRecusadasDepoisDeGravar)
{
    for (const char* aliquota : {"0100", "0200", "0300", "0400", "0500", "0600", "0700", "0800"})
        Conexao()->ExecSQL(QString("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, "
                                   "VLR_GT, CNT_RO) VALUES ('002', '923', DATE '2026-11-20', '%1', 'M', 9, 60, 1, 10, 400, 1)")
                               .arg(aliquota));
    Escolhe002(QDate(2026, 11, 20));
    DigitaESai(janela->ed_numero, "000020");
    janela->bt_Imprimir->click();
    EXPECT_EQ(mensagens, QStringList{"Alerta: Impossível gerar relatório. Mais de 7 aliquotas no mesmo dia."});
    EXPECT_EQ(QApplication::focusWidget(), janela->cb_data);
    // The refusal over the rates comes after the save, so the number is in the table although
    // nothing was printed. Moving the check ahead of the save would break this.
    EXPECT_EQ(Valor("SELECT NUMERO FROM ZV_MRD WHERE CODFIL = '002' AND DATOPE = DATE '2026-11-20'").toString(), "000020");
}

TEST_F(JanelaMapaResumo, SeteAliquotasImprimemEAliquotaSemImpostoFicaSemColuna)
{
    // Seven rates with tax fill the seven slots; an eighth rate whose tax is zero takes none.
    for (const char* aliquota : {"0100", "0200", "0300", "0400", "0500", "0600", "0700", "0900"})
        Conexao()->ExecSQL(QString("INSERT INTO ZV_ECF (CODFIL, NUMECF, DATOPE, TOTALI, TIPTOT, CNT_RZ, CNTOPE, VLRTOT, VLRBAS, "
                                   "VLR_GT, CNT_RO) VALUES ('002', '923', DATE '2026-11-20', '%1', 'M', 9, 60, %2, 10, 400, 1)")
                               .arg(aliquota, QString(aliquota) == "0900" ? "0" : "1"));
    // All eight rates have a base of 10, but "0900" carries a tax of 0 in VLRTOT. With a tax of 1
    // there it would be the eighth rate and the print would be refused, as in the test above.
    Escolhe002(QDate(2026, 11, 20));
    DigitaESai(janela->ed_numero, "000021");
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("mrdc.pdf");
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { janela->bt_Imprimir->click(); }, o), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Sorting works on a copy, so the module's own slot order, which the columns depend on, stays
    // untouched. The seven codes leave no room for a filler.
    QStringList vagas = dm->Aliquotas;
    vagas.sort();
    EXPECT_EQ(vagas, (QStringList{"0100", "0200", "0300", "0400", "0500", "0600", "0700"}));
    const QString texto = TextoPdf(o.pdf);
    EXPECT_TRUE(texto.contains("01%") && texto.contains("06%")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("09%"));
}

// Starts the whole program instead of a lone window, so the test below uses the program's own main
// window and its global data module.
class MapaResumoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(MapaResumoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmMRDC, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Tesouraria > Caixa > Mapa Resumo Diário"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmMRDC*>(principal->LocalizaFormulario(QStringLiteral("frmMRDC")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window from the menu must work on the module made at start-up and not on a second one of
    // its own.
    EXPECT_EQ(j->Dm(), dmMRDC);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // findData gives -1 for a missing entry, so this shows that the branch list was filled on
    // opening.
    EXPECT_GE(j->cb_filial->findData("002"), 0);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
