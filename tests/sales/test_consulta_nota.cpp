// "Manutenção de Notas" driven offscreen as the office staff use it, on the demo notes of
// December 2026 (db/demo/892): 8921 typed key by key and found through the note search, every
// page checked against the fixture; the "CC" invoice 8922 with its billed sales; the SAT
// coupon 8924 and the model 1 note 8925 for the rights; a note the search finds but the note
// query hides; a failing opening; the instalment detail; a caller that opens a note the way
// the DAV window will; the related-note observation over two openings and saves; the keys;
// and the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDCONNT.h"
#include "ZVFAchaBase.h"
#include "ZVFCONNT.h"
#include "ZVFLCNOT.h"
#include "ZVFPRINC.h"
#include "ZVFRVIEW.h"
#include "ZVFSENHA.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteConsultaNota.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

namespace {

// The number is padded to six places, which explains the two blanks before 8922. The text must
// match to the character, since the tests compare the whole observation with it.
const QString LinhaCC = QStringLiteral("Nota Fiscal 001 - CC/  8922 emitida na filial 001 está relacionada a esta");

// The database is prepared once for the suite, while the session, the data module and the message
// and search handlers are set up anew for each test. A test sets roteiro when it expects a search,
// opens a note through the window, and then reads both the controls and the datasets of dm.
class JanelaConsultaNota : public ZVDatabaseTest {
public:
    // This static function hides the one of the base class and GoogleTest calls just this one, so
    // the base version has to be called by hand, and first, before s_banco is used.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The search path goes in the same batch as the extras because their statements name the
        // tables without a schema.
        ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle, pg_catalog, public;" + QString::fromUtf8(ExtrasConsultaNota()));
    }

protected:
    void SetUp() override
    {
        // Messages of type 3 and above are answered with yes, the others with OK. Title and text
        // are kept together, so a test compares strings such as "Aviso: Esta nota não existe!".
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? int(idYes) : int(idOK);
        });
        // The session globals are assigned after this call, so the values below are the ones in
        // force when the module and the window are made.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // Filling the permissions before each test keeps a right denied in one test from reaching
        // the next.
        PermissoesSessao.fill(true);
        // Each search dialog is counted even when no script is set, so a count of zero proves that
        // a note opened without one.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (roteiro)
                roteiro(d);
        });
        dm = std::make_unique<TDmConsultaNota>(nullptr, Conexao());
    }
    void TearDown() override
    {
        // The order matters. The window works on the raw pointer to dm, so it must be gone before
        // the module is released. The handlers go last because they capture this fixture and may
        // still be needed while the window closes.
        if (janela)
            janela->close();
        // Outside an event loop an object given to deleteLater stays alive, so the deletion is
        // delivered here. If that frees the window, the QPointer turns null and the delete below
        // does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        delete frmLocalizaNF;
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }

    TFrmConNot* Cria()
    {
        // The fixture keeps one window pointer, so call this once per test: a second call would
        // put the first window out of TearDown's reach.
        janela = new TFrmConNot(nullptr, dm.get());
        janela->resize(1200, 800);
        Ativa(janela);
        return janela;
    }
    // The key typed field by field; leaving the number opens the note.
    void DigitaChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero)
    {
        // A window must exist already. The number comes last because leaving it starts the
        // opening, which needs the branch, series and ECF in place.
        Escolhe(janela->Edfilial, janela->Edfilial->findData(filial));
        Substitui(janela->cb_Serie->lineEdit(), serie);
        DigitaESai(janela->EdECF, ecf);
        DigitaESai(janela->Ednota, numero);
    }
    void Abre8921()
    {
        Cria();
        DigitaChave("001", "N1", "1", "8921");
        ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    }
    bool PaginaVisivel(QWidget* pagina) const
    {
        // A page taken out of the tab widget has index -1, and a hidden one keeps its index. Both
        // count as not visible here, so a test that must tell them apart asks indexOf itself.
        const int i = janela->pcNota->indexOf(pagina);
        return i >= 0 && janela->pcNota->isTabVisible(i);
    }
    static QStringList Coluna(TZQuery* q, const char* campo)
    {
        QStringList r;
        // A closed dataset gives an empty list instead of an error. Rows are read by number,
        // without First or Next.
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo(QString::fromUtf8(campo))).toString();
        return r;
    }
    // Every page of the window shows note 8921 of the fixture.
    void ConfereNota8921()
    {
        // The typed opening and the one through the search both end here, so the two ways are held
        // to the same values. The key typed as "1" and "8921" is expected back padded, as "001"
        // and "  8921".
        TFrmConNot* j = janela;
        EXPECT_EQ(j->Edfilial->currentData().toString(), "001");
        EXPECT_EQ(j->cb_Serie->currentText(), "N1");
        EXPECT_EQ(j->EdECF->text(), "001");
        EXPECT_EQ(j->Ednota->text(), "  8921");
        EXPECT_EQ(j->lb_Devolucao->text(), "Devolvida parcialmente");
        EXPECT_EQ(j->lb_Estorno->text(), "");
        EXPECT_EQ(j->Edfilcli->text() + "|" + j->Maskcli->text() + "|" + j->DBNOMCLI->text() + "|" + j->DBULTNOM->text(),
                  "001|  8921|RENATA|ALVES");
        EXPECT_EQ(j->cb_EndEnt->currentText(), "CAMPINAS/COBRANÇA/001/89218921843/SP") << "the stored second address";
        EXPECT_EQ(j->cb_EndFat->currentText(), "SAO PAULO/RESIDÊNCIA/001/89218921843/SP");
        EXPECT_EQ(j->cb_EndCob->currentIndex(), -1) << "no charge address stored";
        // The list is filled although nothing is selected: a missing charge address leaves the
        // index at -1 and the three choices available.
        EXPECT_EQ(j->cb_EndCob->count(), 3);
        EXPECT_EQ(j->DBPLACAS->text(), "RNT8A21");
        EXPECT_TRUE(j->ckImprim->isChecked());
        // "&1 - Dados da Nota"
        const struct {
            // Amounts are compared as displayed, with a decimal comma and with discounts negative:
            // -10,00 percent of 300,00 is -30,00.
            QLineEdit* campo;
            const char* texto;
        } dados[] = {
            {j->DBCNT_RO, "0"},          {j->DBNATUREZA, "5102"},       {j->DBEMAILC, "renata@exemplo.com.br"},
            {j->DBAPEPGT, "3060"},       {j->DBVLRNOT, "300,00"},       {j->DBDESCONTO_PER, "-10,00"},
            {j->DBDESCONTO_VAL, "-30,00"}, {j->DBVLRLIQ, "285,00"},     {j->DBBASUBS1, "0,00"},
            {j->DBSUBSTT1, "0,00"},      {j->DBAPEUSU, "CAIXA"},        {j->DBCODGUI, "     9"},
            {j->DBNOMIND, "JOAO"},       {j->DBCMSIND_PER, "5,00"},     {j->DBVLRIBP, "42,3"},
            {j->DBVLRFRE1, "10,00"},     {j->DBDOCNFP, "89218921843"},
        };
        for (const auto& d : dados)
            EXPECT_EQ(d.campo->text(), QString::fromUtf8(d.texto)) << d.campo->objectName().toStdString();
        // The field shows date and time, so just the date at its start is compared.
        EXPECT_TRUE(j->DBDATHOR->text().startsWith("10/12/2026")) << j->DBDATHOR->text().toStdString();
        EXPECT_EQ(j->DBCODCTR->currentText(), "Loja");
        EXPECT_EQ(j->DBFLGEST->currentText(), "Em aberta");
        EXPECT_EQ(j->cb_apeven->currentText(), "GERENTE");
        EXPECT_EQ(j->cb_vdd_principal->currentText(), "CAIXA");
        EXPECT_EQ(j->ed_IndFil->currentData().toString(), "001");
        EXPECT_FALSE(j->ckNaoExportar->isChecked());
        // "&2 - Itens": the kit view "Itens", captions in two lines.
        EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), (QStringList{"2", "3", "4", "6"}));
        EXPECT_TRUE(j->grdItens->CamposMostrados().contains("Qtde~Devolvida"));
        // The "~" in a field name becomes a line break in the caption. The position in
        // CamposMostrados serves as the column number, so the two must keep the same order.
        EXPECT_EQ(j->grdItens->model()->headerData(j->grdItens->CamposMostrados().indexOf("Qtde~Devolvida"), Qt::Horizontal)
                      .toString(),
                  "Qtde\nDevolvida");
        // "&3 - Doc. Eletrônico"
        EXPECT_EQ(j->DBCHAVEA->text(), "35261211222333000181550010000089211000089214");
        EXPECT_EQ(j->DBPROAUT->text(), "135260000089210");
        EXPECT_TRUE(j->DBDATAUT->text().startsWith("10/12/2026"));
        EXPECT_EQ(j->DBFLGNFE->currentText(), "1 - Autorizada");
        // Joining the three texts checks in one go that all of them are empty.
        EXPECT_EQ(j->DBSATSER->text() + j->DBCHVCAN->text() + j->DBNUMNFS->text(), "");
        // "&4 - Observações": the stored text and the line of the note that billed it.
        EXPECT_EQ(j->DBOBSERV->toPlainText(), "Entregar pela manhã\n" + LinhaCC);
        EXPECT_EQ(j->DBOBSFIS->toPlainText(), "Documento emitido por ME");
        // "&5 - Parcelas" and their detail.
        EXPECT_EQ(Coluna(dm->qrDin_Parcelas, "NUMPAR"), (QStringList{" 1", " 2"}));
        EXPECT_FALSE(j->grdParcelas->CamposMostrados().contains("SEQAUX"));
        EXPECT_TRUE(j->grdParcelas->CamposMostrados().contains("Vlr. Parcela"));
        EXPECT_FALSE(j->pnDetalhe->isHidden());
        // "&6 - Personalizado"
        EXPECT_EQ(j->pnPersonalizado->CamposMostrados(), (QStringList{"pedcli", "datpre", "recebe", "entreg"}));
        EXPECT_EQ(j->pnPersonalizado->Legenda("pedcli"), "Pedido do Cliente");
        // "&7 - Alterações", "&8 - Autorizações", "&9 - Operações"
        EXPECT_EQ(Coluna(dm->qr_Log, "NOMMAQ"), QStringList{"CAIXA-01"});
        EXPECT_EQ(j->DBMSGLOG->toPlainText().trimmed(), "Vendedor: 001/2 -> 001/1");
        EXPECT_EQ(Coluna(dm->qr_Aut, "COMAUT"), (QStringList{"Desconto acima do limite", "Prazo especial no DAV"}));
        EXPECT_EQ(Coluna(dm->qr_Ope, "NUMITE"), (QStringList{"1", "2"}));
        EXPECT_EQ(j->DBDOCUME->toPlainText(), "Cheque 341 000851");
        // Only a "CC" note bills sales; the sellers' page without the multi-seller switch.
        EXPECT_FALSE(PaginaVisivel(j->tsVendasFaturadas));
        // Without the switch this page is removed from the tabs, so its index is -1; the billed
        // sales page above may merely be hidden.
        EXPECT_EQ(j->pcNota->indexOf(j->tsVendedores), -1);
        EXPECT_TRUE(j->pcNota->isTabEnabled(j->pcNota->indexOf(j->tsCartaCorrecao)));
        EXPECT_EQ(Coluna(dm->qrCartaConsulta, "PROTOC"), QStringList{"135260000089211"});
        // The window's state with a note.
        EXPECT_TRUE(j->btOk->isEnabled());
        EXPECT_TRUE(j->btnFinanceiro->isEnabled());
        EXPECT_TRUE(j->btBusca->isEnabled());
        EXPECT_EQ(j->pcNota->currentWidget(), j->tsDados);
    }

    std::unique_ptr<TDmConsultaNota> dm;
    QPointer<TFrmConNot> janela;
    QStringList mensagens;
    int pesquisas = 0;
    std::function<void(TfrmAchaBase&)> roteiro;
};

} // namespace

TEST_F(JanelaConsultaNota, ChaveDigitadaMostraANotaEmCadaPagina)
{
    Abre8921();
    EXPECT_EQ(pesquisas, 0) << "one note: no search dialog";
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    ConfereNota8921();
}

TEST_F(JanelaConsultaNota, NotaEscolhidaNaPesquisaMostraOsMesmosValores)
{
    // The script stands in for the person at the dialog: it ticks the document filter, fills in
    // the key, searches with F4 and takes the result with F12. It must be set before the key press
    // that opens the dialog.
    roteiro = [](TfrmAchaBase& d) {
        auto& nf = static_cast<TfrmLocalizaNF&>(d);
        nf.Marca("ch_Documento");
        nf.cb_FilDoc->setCurrentIndex(nf.cb_FilDoc->findData("001"));
        nf.Digita("ed_SerDoc", "N1");
        nf.Digita("ed_NumDoc", "8921");
        nf.Tecla(Qt::Key_F4);
        nf.Tecla(Qt::Key_F12);
    };
    Cria();
    // The dialog runs inside this key press, so by the next line the search is over and the note
    // chosen.
    Tecla(janela->Edfilial, Qt::Key_F4);
    EXPECT_EQ(pesquisas, 1);
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    ConfereNota8921();
}

TEST_F(JanelaConsultaNota, PesquisaCanceladaDeixaAJanelaComoEstava)
{
    Abre8921();
    roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
    // No note has this number, so the search opens and the script cancels it. The field then keeps
    // 777777 while the dataset still holds note 8921: the key on screen and the open note can
    // differ.
    DigitaESai(janela->Ednota, "777777");
    EXPECT_EQ(pesquisas, 1);
    EXPECT_TRUE(janela->NotaAberta());
    EXPECT_EQ(janela->Ednota->text(), "777777") << "nothing else happens";
    EXPECT_EQ(dm->Venda->FieldByName("NUMNOT").AsString(), "  8921");
    EXPECT_TRUE(janela->btOk->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

// The search finds note 5003 (series D1, which the series register lacks): the note query
// hides it.
TEST_F(JanelaConsultaNota, NotaQueAConsultaNaoMostraAvisaEFicaSemNota)
{
    Cria();
    DigitaChave("001", "D1", "2", "5003");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Esta nota não existe!"});
    EXPECT_FALSE(janela->NotaAberta());
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->btnFinanceiro->isEnabled());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
    EXPECT_FALSE(janela->Edfilcli->isEnabled());
    // isVisibleTo asks whether the button itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(janela->btBuscaCli->isVisibleTo(janela));
}

TEST_F(JanelaConsultaNota, NotaCCMostraAsVendasQueFaturou)
{
    Cria();
    DigitaChave("001", "CC", "1", "8922");
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(PaginaVisivel(janela->tsVendasFaturadas));
    // The sales are listed by their own padded numbers. Note 8921 is one of them, which is why its
    // observation carries the line about 8922.
    EXPECT_EQ(Coluna(dm->qrVendasFaturadas, "NUMNOT"), (QStringList{"  8921", "  8925"})) << "entries 'P' and 'A' only";
    EXPECT_EQ(janela->grdVendasFaturadas->CamposMostrados().size(), 8);
    EXPECT_EQ(dm->qrVendasFaturadas->FieldByName("VLRLIQ").DisplayText(), "285,00");
    EXPECT_TRUE(janela->pnDetalhe->isHidden()) << "no cheque, no entry of its own";
    // Another note hides the page again.
    DigitaChave("001", "N1", "1", "8921");
    // The page's visibility is decided again at each opening, so the state left by the "CC" note
    // does not stay.
    EXPECT_FALSE(PaginaVisivel(janela->tsVendasFaturadas));
}

TEST_F(JanelaConsultaNota, EnderecoGravadoOuOUltimoDaListaOuNenhum)
{
    // Two fallbacks are prepared for one opening: delivery address 99, which matches nothing in
    // the list, and a blank billing branch. They must be stored before the note opens, because the
    // combos are set then.
    Sql("UPDATE ZV_VEN SET ENDENT = 99 WHERE SEQUEN = '      8921'");
    Sql("UPDATE ZV_VEN SET FILFAT = '   ' WHERE SEQUEN = '      8921'");
    Abre8921();
    EXPECT_EQ(janela->cb_EndEnt->currentText(), "SANTOS/RESIDÊNCIA/001/89218921843/SP - DESATIVADO")
        << "no address matches: the last one";
    EXPECT_EQ(janela->cb_EndFat->currentIndex(), 0) << "a blank branch takes the first address";
    // The fallback goes beyond the combo: branch 001 and address 1 are also written to the record.
    EXPECT_EQ(dm->Venda->FieldByName("FILFAT").AsString() + "/" + dm->Venda->FieldByName("ENDFAT").AsString(), "001/1");
    // That write leaves the record in edit although nobody typed anything.
    EXPECT_EQ(dm->Venda->State(), TZDataSetState::dsEdit);
    // The SAT coupon has no delivery address: a blank combo, still enabled.
    DigitaChave("001", "S9", "2", "8924");
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    // An address that was not stored selects nothing, unlike the stored 99 above, which fell back
    // to the last one. The list still offers its single address.
    EXPECT_EQ(janela->cb_EndEnt->currentIndex(), -1);
    EXPECT_EQ(janela->cb_EndEnt->count(), 1);
    EXPECT_TRUE(janela->cb_EndEnt->isEnabled());
    // 8921's addresses as the demo has them, for the next tests of the suite.
    Sql("UPDATE ZV_VEN SET ENDENT = 2, FILFAT = '001' WHERE SEQUEN = '      8921'");
}

// The rights follow permissions, a paid entry, the sale's financial flag and the series' model.
TEST_F(JanelaConsultaNota, DireitosPorPermissaoLancamentoPagoFinanceiroEModelo)
{
    // The flags are the expected rights, in the order of the checks in the loop. The numbers in
    // negadas are the permissions withdrawn for that case.
    struct Caso {
        const char* nome;
        const char* serie;
        const char* ecf;
        const char* numero;
        QList<int> negadas;
        bool cliente, vendedores, indicador, documento, sat;
    };
    const Caso casos[] = {
        {"paid entry keeps the customer, FINANC T opens the indicator", "N1", "1", "8921", {}, false, true, true, true, false},
        {"no entry: customer open; SAT model", "S9", "2", "8924", {}, true, true, false, true, true},
        {"model 1: no consumer document", "M1", "0", "8925", {}, true, true, false, false, false},
        {"without 195, 260 and 331", "S9", "2", "8924", {195, 260, 331}, false, false, false, true, true},
        {"without 331 the indicator stays locked", "N1", "1", "8921", {331}, false, true, false, true, false},
    };
    // One window serves all the cases, so each opening must also give back what the case before
    // took away. The sellers, locked in the fourth case, are open again in the fifth.
    Cria();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The permissions are set before the key is typed, because the rights are worked out when
        // the note opens.
        PermissoesSessao.fill(true);
        for (int n : c.negadas)
            PermissoesSessao[n - 1] = false;
        DigitaChave("001", c.serie, c.ecf, c.numero);
        ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
        EXPECT_EQ(janela->Edfilcli->isEnabled(), c.cliente);
        EXPECT_EQ(janela->Maskcli->isEnabled(), c.cliente);
        EXPECT_EQ(janela->btBuscaCli->isVisibleTo(janela), c.cliente);
        EXPECT_EQ(janela->cb_apeven->isEnabled(), c.vendedores);
        EXPECT_EQ(janela->cb_vdd_principal->isEnabled(), c.vendedores);
        EXPECT_EQ(janela->cb_apevdd->isEnabled(), c.vendedores);
        EXPECT_EQ(janela->ed_IndFil->isEnabled(), c.indicador);
        // The indicator's code turns read only instead of disabled, unlike the branch beside it,
        // so the two are checked by different properties.
        EXPECT_EQ(janela->DBCODGUI->isReadOnly(), !c.indicador);
        EXPECT_EQ(janela->gbDocNFP->isEnabled(), c.documento);
        EXPECT_EQ(janela->DBCHVCAN->isEnabled(), c.sat);
        EXPECT_EQ(janela->DBSATCAN->isReadOnly(), !c.sat);
        // The access key stays editable in all the cases, even with 195, 260 and 331 withdrawn.
        EXPECT_TRUE(janela->DBCHAVEA->isEnabled() && !janela->DBCHAVEA->isReadOnly());
        EXPECT_TRUE(janela->DBCODCTR->isEnabled());
    }
    // A document not exported: the box ticked and the document locked.
    EXPECT_TRUE(janela->ckNaoExportar->isChecked() == false);
    DigitaChave("001", "M1", "0", "8925");
    EXPECT_TRUE(janela->ckNaoExportar->isChecked());
    EXPECT_FALSE(janela->DBDOCNFP->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

TEST_F(JanelaConsultaNota, DireitosDosLancamentosEDetalheDaParcela)
{
    Abre8921();
    janela->pcNota->setCurrentWidget(janela->tsParcelas);
    TZQuery* l = dm->qrLanca;
    // Instalment 1 was paid by a cheque.
    dm->qrDin_Parcelas->First();
    // Moving the dataset by code is followed by a direct call to the row handler, which chooses
    // the detail page and the rights. The click on a cell below needs no such call.
    janela->grdParcelasRowChanged();
    EXPECT_EQ(janela->nbDetalhe->currentWidget(), janela->pgCheques);
    EXPECT_EQ(Coluna(dm->qrCheques, "NUMCHE"), QStringList{"000851"});
    EXPECT_EQ(dm->qrCheques->FieldByName("VLRCHE").DisplayText(), "142,50");
    // Instalment 2 is on the current account: its two entries, the paid one read only.
    ClicaCelula(janela->grdParcelas, Celula(janela->grdParcelas, 1, "Vlr. Parcela"));
    EXPECT_EQ(janela->nbDetalhe->currentWidget(), janela->pgLancamentos);
    EXPECT_EQ(Coluna(l, "STATUS"), (QStringList{"P", "A"}));
    l->First();
    janela->grdParcelasRowChanged();
    // ReadOnly belongs to the field and not to the row, so it has to be worked out again when the
    // entry changes. With the paid entry "P" current, all five fields are locked.
    for (const char* c : {"NUMDOC", "VLRLAN", "COMPLE", "PLACAS", "TIPCCC"})
        EXPECT_TRUE(l->FieldByName(c).ReadOnly) << c;
    // The open entry first in the list: values and type open with 196.
    Sql("UPDATE ZV_CCC SET NUMPAR = ' 3' WHERE SEQUEN = '    892101'");
    DigitaChave("001", "N1", "1", "8921");
    janela->pcNota->setCurrentWidget(janela->tsParcelas);
    ClicaCelula(janela->grdParcelas, Celula(janela->grdParcelas, 1, "Vlr. Parcela"));
    EXPECT_EQ(Coluna(l, "STATUS"), QStringList{"A"}) << "instalment 2's entries only";
    for (const char* c : {"NUMDOC", "VLRLAN", "COMPLE", "PLACAS", "TIPCCC"})
        EXPECT_FALSE(l->FieldByName(c).ReadOnly) << c;
    EXPECT_TRUE(l->FieldByName("STATUS").ReadOnly);
    PermissoesSessao[196 - 1] = false;
    // Calling the handler again is enough for the withdrawn right to take effect; the note need
    // not be reopened. Just the type locks, since the values depend on 197, which is still
    // granted.
    janela->grdParcelasRowChanged();
    EXPECT_TRUE(l->FieldByName("TIPCCC").ReadOnly) << "the type needs 196";
    EXPECT_FALSE(l->FieldByName("VLRLAN").ReadOnly) << "197 opens the values";

    // The cheque's detail on a double click; an instalment without cheque says so.
    QString titulo;
    QStringList campos;
    // The double click below does not return while the modal dialog is open. The timer is
    // therefore set beforehand and fires inside the dialog's own event loop, where it copies the
    // title and the fields and closes the dialog. If the active window is of another type, titulo
    // stays empty and the check on it fails.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TRecordPanelDemo*>(QApplication::activeModalWidget());
        if (!d)
            return;
        titulo = d->windowTitle();
        campos = d->wwRecordViewPanel1->CamposMostrados();
        d->reject();
    });
    ClicaCelula(janela->grdParcelas, Celula(janela->grdParcelas, 0, "Vlr. Parcela"), true);
    EXPECT_EQ(titulo, "Detalhes do Cheque");
    EXPECT_TRUE(campos.contains("Agência")) << campos.join(',').toStdString();
    // The detail dataset is still open after the dialog closes, so the cheque's situation can be
    // read from it here.
    EXPECT_EQ(dm->qrDin_Detalhes->FieldByName("Situação").AsString(), "Compensado");
    mensagens.clear();
    ClicaCelula(janela->grdParcelas, Celula(janela->grdParcelas, 1, "Vlr. Parcela"), true);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Meio de Pagamento não é cheque!"});
}

// A customer that may change: the code typed and left puts the new customer on the note with
// its first address in the three lists; an unknown code opens the partner search.
TEST_F(JanelaConsultaNota, ClienteTrocadoLevaOPrimeiroEnderecoDoNovo)
{
    Cria();
    DigitaChave("001", "S9", "2", "8924");
    ASSERT_TRUE(janela->Maskcli->isEnabled());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
    // Here 8921 is a customer's code that happens to equal the number of the main demo note. It is
    // stored padded to six places.
    DigitaESai(janela->Maskcli, "8921");
    TZQuery* v = dm->Venda;
    EXPECT_EQ(v->FieldByName("CODCLI").AsString(), "  8921");
    EXPECT_EQ(janela->DBNOMCLI->text(), "RENATA");
    EXPECT_EQ(janela->Maskcli->text(), "  8921");
    // All three pairs of branch and address are set to 001/1, including the delivery address,
    // which this note lacked.
    for (const char* c : {"FILENT", "FILCOB", "FILFAT"})
        EXPECT_EQ(v->FieldByName(c).AsString(), "001") << c;
    for (const char* c : {"ENDENT", "ENDCOB", "ENDFAT"})
        EXPECT_EQ(v->FieldByName(c).AsInteger(), 1) << c;
    EXPECT_EQ(janela->cb_EndCob->currentText(), "SAO PAULO/RESIDÊNCIA/001/89218921843/SP");
    // Undo was disabled right after the opening and becomes available once the customer has
    // changed.
    EXPECT_TRUE(janela->btDesfaz->isEnabled());
    EXPECT_EQ(pesquisas, 0);
    // A code that does not exist: the partner search, cancelled, changes nothing.
    roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
    DigitaESai(janela->Maskcli, "777777");
    EXPECT_EQ(pesquisas, 1);
    // The record keeps the customer chosen before, because the cancelled search brought no other.
    EXPECT_EQ(v->FieldByName("CODCLI").AsString(), "  8921");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

// Each of the three buttons gives a different set of items of the same note, and item 4 is in all
// of them. The last click returns to the view the window starts with, which must give the same
// rows as at the opening.
TEST_F(JanelaConsultaNota, VisaoDeKitReabreOsItens)
{
    Abre8921();
    janela->pcNota->setCurrentWidget(janela->tsItens);
    janela->rbHeaders->click();
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), (QStringList{"1", "4", "5"}));
    janela->rbImpresso->click();
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), (QStringList{"2", "3", "4", "5"}));
    janela->rbItens->click();
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), (QStringList{"2", "3", "4", "6"}));
    EXPECT_EQ(pesquisas, 0);
}

TEST_F(JanelaConsultaNota, FalhaAoAbrirMostraOErroEFechaANota)
{
    // Renaming a view the note needs makes the opening fail on purpose, after the key has been
    // accepted.
    ExecutaComoSuperusuario(s_banco, "ALTER VIEW zelvar.TV_OPE RENAME TO TV_OPE_X");
    Cria();
    DigitaChave("001", "N1", "1", "8921");
    // The name is restored before any ASSERT, because a failed ASSERT leaves the test at once and
    // later tests would find the view missing.
    ExecutaComoSuperusuario(s_banco, "ALTER VIEW zelvar.TV_OPE_X RENAME TO TV_OPE");
    ASSERT_EQ(mensagens.size(), 1);
    // Just the start of the message is compared, since what follows depends on the error. The
    // break is a line feed followed by a carriage return, in that order.
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao abrir nota fiscal.\n\r")) << mensagens[0].toStdString();
    // A failed opening must not leave half a note behind: the sale and its items are both closed.
    EXPECT_FALSE(dm->Venda->Active());
    EXPECT_FALSE(dm->qrDin_Itens->Active());
    EXPECT_TRUE(janela->updatesEnabled()) << "the drawing resumes";
    EXPECT_FALSE(janela->btOk->isEnabled());
    // The same key opens once the view is back.
    mensagens.clear();
    // Just the number is typed again, so the other three key fields must have survived the
    // failure.
    DigitaESai(janela->Ednota, "8921");
    EXPECT_TRUE(janela->NotaAberta());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

// Another window opens a note as the DAV window will: the four key fields, EdnotaExit, show.
TEST_F(JanelaConsultaNota, OutraJanelaAbreANotaPeloEdnotaExit)
{
    // The window is made without Cria because the note has to open before the window is shown.
    janela = new TFrmConNot(nullptr, dm.get());
    // The constructor sets the global pointer to the window, and destroying the window sets it
    // back to null, as the end of the test checks.
    EXPECT_EQ(FrmConNot, janela.data());
    janela->DefineChave("001", "N1", "001", "8921");
    // DefineChave fills the four fields without the focus ever leaving one, so the opening has to
    // be called explicitly.
    janela->EdnotaExit();
    janela->resize(1200, 800);
    janela->show();
    QApplication::processEvents();
    EXPECT_EQ(pesquisas, 0);
    ASSERT_TRUE(janela->NotaAberta()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->Ednota->text(), "  8921");
    EXPECT_EQ(janela->DBNOMCLI->text(), "RENATA");
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), (QStringList{"2", "3", "4", "6"}));
    EXPECT_EQ(janela->pcNota->currentWidget(), janela->tsDados);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmConNot, nullptr) << "freed when closed";
}

// Decision: the related-note line goes into OBSERV only when OBSERV does not hold it; opened
// and saved twice, the note keeps one copy.
TEST_F(JanelaConsultaNota, ObservacaoDaNotaRelacionadaGravadaUmaVez)
{
    const QString onde = QStringLiteral(" FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '      8921'");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        // The window is kept for the second round, which reads from the database the text the
        // first round saved.
        if (!janela)
            Cria();
        DigitaChave("001", "N1", "1", "8921");
        ASSERT_TRUE(janela->NotaAberta());
        EXPECT_EQ(janela->DBOBSERV->toPlainText(), "Entregar pela manhã\n" + LinhaCC);
        // The first opening adds the line and so modifies the record; the second finds it already
        // there and leaves the record untouched.
        EXPECT_EQ(dm->Venda->Modified(), vez == 1) << "the second opening changes nothing";
        // A pending edit must be posted to the dataset before ApplyUpdates can send it to the
        // database.
        dm->Venda->CheckBrowseMode();
        dm->Venda->ApplyUpdates();
        EXPECT_EQ(Valor("SELECT OBSERV" + onde), "Entregar pela manhã\n" + LinhaCC);
        // Closing the note makes the next round read the stored text afresh instead of the record
        // in memory.
        janela->LimpaNota();
    }
    // Two saves but a single log line about the observation: the second had nothing to write.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TL_VEN WHERE SEQVEN = '      8921' AND MSGLOG LIKE 'Observação do registro%'"), "1");
}

TEST_F(JanelaConsultaNota, LimpaNotaEAsTeclas)
{
    Abre8921();
    // Clearing closes the datasets, empties the lists and locks the fields. The search button
    // stays enabled, as the way to the next note.
    janela->LimpaNota();
    EXPECT_FALSE(dm->Venda->Active());
    for (TZQuery* q : {dm->qrDin_Parcelas, dm->qr_Ope, dm->qrLanca, dm->qr_Log, dm->qr_Aut, dm->qrEndEnt})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();
    EXPECT_EQ(janela->cb_EndEnt->count(), 0);
    EXPECT_FALSE(janela->cb_EndEnt->isEnabled());
    EXPECT_FALSE(janela->DBCHAVEA->isEnabled());
    EXPECT_FALSE(janela->cb_apeven->isEnabled());
    EXPECT_FALSE(janela->btOk->isEnabled() || janela->btDesfaz->isEnabled() || janela->btnFinanceiro->isEnabled());
    EXPECT_TRUE(janela->btBusca->isEnabled());
    EXPECT_FALSE(janela->pcNota->isTabEnabled(janela->pcNota->indexOf(janela->tsCartaCorrecao)));
    // F4 clears the key and searches; Enter moves on; Esc closes.
    roteiro = [](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); };
    Tecla(janela->EdECF, Qt::Key_F4);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(janela->EdECF->text() + janela->Ednota->text(), "");
    // The window is activated again after the search dialog, because hasFocus is true just in the
    // active window.
    Ativa(janela);
    janela->EdECF->setFocus();
    Tecla(janela->EdECF, Qt::Key_Return);
    EXPECT_TRUE(janela->Ednota->hasFocus());
    // The key goes to the items grid rather than to a key field, so Esc must also work from there.
    Tecla(janela->grdItens, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull()) << "Esc closes the window";
}

// With several sellers per sale the page stays, editable with 260 and read only without.
TEST_F(JanelaConsultaNota, PaginaDosVendedoresComOInterruptor)
{
    // The switch is stored before Abre8921 makes the window, since the page is kept or removed
    // according to it.
    Sql("UPDATE ZV_CFG SET MULT_VENDEDORES = 'T'");
    Abre8921();
    EXPECT_TRUE(PaginaVisivel(janela->tsVendedores));
    EXPECT_FALSE(janela->grdVendedores->ReadOnly);
    EXPECT_TRUE(janela->tbVendedores->isEnabled());
    // The key joins the three characters of the branch "001" and the seller's code padded to
    // three, "  1".
    EXPECT_EQ(Coluna(dm->qrVendedores, "CHAVE"), QStringList{"001  1"});
    PermissoesSessao[260 - 1] = false;
    // The note is opened again so that the withdrawn right counts. The page remains, with its grid
    // read only and its toolbar disabled.
    DigitaChave("001", "N1", "1", "8921");
    EXPECT_TRUE(PaginaVisivel(janela->tsVendedores));
    EXPECT_TRUE(janela->grdVendedores->ReadOnly);
    EXPECT_FALSE(janela->tbVendedores->isEnabled());
}

// ------------------------------------------------------------------ in the started program

namespace {

using ZVPrograma::Espera;

// The derived class is empty: it gives these tests a suite name of their own over the fixture that
// starts the whole program.
class ConsultaNotaNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(ConsultaNotaNoPrograma, AbrePeloMenuEMostraUmaNota)
{
    QStringList caixas;
    // The texts of message boxes collect in caixas, which must still be empty after the note
    // opens. If the start fails, ASSERT ends the test before the main window is used.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    ASSERT_NE(DmConsultaNota, nullptr) << "made at start-up";

    QAction* item = principal->ItemMenu(QStringLiteral("Vendas\\Títulos > Manutenção"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* j = qobject_cast<TFrmConNot*>(principal->LocalizaFormulario(QStringLiteral("frmConNot")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window must use the module made at start-up rather than one of its own, unlike the tests
    // above, which pass in their own dm.
    EXPECT_EQ(j->Dm(), DmConsultaNota);
    EXPECT_EQ(j->windowTitle(), "Manutenção de Notas");
    // The parent is an MDI subwindow, so the menu opens the window inside the main window and not
    // as a separate one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    // The start-up module reads the session's live connection.
    j->DefineChave("001", "N1", "001", "8921");
    j->EdnotaExit();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->DBNOMCLI->text(), "RENATA");
}
