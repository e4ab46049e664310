// "Efetivação de Entrega Futura" driven offscreen as the staff use it, on the demo sale
// N1/902-90201 of the customer 001/  8921 (db/demo/902): item 1 cement 10 sold (2 delivered, 7 in
// the future, 1 pending, 1 separated, links of 3 'A' and 5 'E'), item 2 tiles 20 sold in twos (16
// in the future, 4 pending, lot L-9021-A) and item 3 cement 7 sold (6 in the future, 1 pending),
// all on the DAV O/00902001 with the delivery type '5'. The search and its fixed conditions, the
// row rules typed into the grid, the replicate command, the lots, the checks of the confirmation,
// the writes on the server (release, partial and whole move, address, lot, volumes, links), a
// failing split that writes nothing, and the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDEFFUT.h"
#include "ZVFAchaBase.h"
#include "ZVFCONNT.h"
#include "ZVFEFFUT.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// The texts compared show as texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

class EntregaFutura : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (aoMostrar)
                aoMostrar();
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        DefineRoteiroPesquisas([this](TfrmAchaBase&) { ++pesquisas; });
        dm = CriaDmEfetivaEntregaFutura();
    }
    void TearDown() override
    {
        if (janela) {
            dm->FechaPesquisa();
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    TfrmEfetivaEntregaFutura* Abre()
    {
        if (janela) {
            dm->FechaPesquisa();
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela = new TfrmEfetivaEntregaFutura(nullptr);
        janela->resize(1200, 760);
        Ativa(janela);
        mensagens.clear();
        return janela;
    }
    // The sale of the demo by its ECF, as a person types it.
    void PesquisaDemo()
    {
        if (!janela)
            Abre();
        if (!janela->ckDocumento->isChecked())
            janela->ckDocumento->click();
        janela->edCODFIL->setCurrentIndex(janela->edCODFIL->findData(QStringLiteral("001")));
        DigitaESai(janela->edNUMECF, QStringLiteral("902"));
        janela->btPesquisar->click();
        QApplication::processEvents();
    }
    // The items listed, in grid order, as NUMITE numbers.
    QString Itens() const
    {
        TZQuery* q = dm->qrDinNotas;
        QStringList r;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo("SEQUEN")).toString().trimmed() == QLatin1String("902001"))
                r << q->ValorLinha(l, q->IndiceCampo("NUMITE")).toString();
        return r.join(' ');
    }
    // Makes the item's row current; its 0-based number.
    int Vai(int numite, const char* campo = "ENTREGAR")
    {
        TZQuery* q = dm->qrDinNotas;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo("SEQUEN")).toString().trimmed() == QLatin1String("902001")
                && q->ValorLinha(l, q->IndiceCampo("NUMITE")).toInt() == numite) {
                janela->gridEntrega->setCurrentIndex(Celula(janela->gridEntrega, l, QString::fromLatin1(campo)));
                QApplication::processEvents();
                return l;
            }
        ADD_FAILURE() << "item " << numite;
        return -1;
    }
    QString Campo(int numite, const char* campo)
    {
        Vai(numite);
        const TZField& f = dm->qrDinNotas->FieldByName(QString::fromLatin1(campo));
        return f.Numerico() ? QString::number(f.AsFloat()) : f.AsString().trimmed();
    }
    // The user types into a cell of the item's row and leaves it.
    void Digita(int numite, const char* campo, const QString& texto)
    {
        const int l = Vai(numite, campo);
        QWidget* ed = EditaCelula(janela->gridEntrega, l, QString::fromLatin1(campo));
        auto* linha = qobject_cast<QLineEdit*>(ed);
        if (!linha && ed)
            linha = ed->findChild<QLineEdit*>(QStringLiteral("texto"));
        ASSERT_NE(linha, nullptr) << campo;
        linha->setText(texto);
        ConfirmaCelula(janela->gridEntrega, ed);
        QApplication::processEvents();
    }
    // The user picks an item of a cell's list (by the start or the end of its text).
    void Escolhe(int numite, const char* campo, const QString& fimTexto)
    {
        const int l = Vai(numite, campo);
        auto* c = qobject_cast<QComboBox*>(EditaCelula(janela->gridEntrega, l, QString::fromLatin1(campo)));
        ASSERT_NE(c, nullptr) << campo;
        int k = -1;
        for (int i = 0; i < c->count() && k < 0; ++i)
            if (c->itemText(i).endsWith(fimTexto) || c->itemText(i).startsWith(fimTexto))
                k = i;
        ASSERT_GE(k, 0) << fimTexto.toStdString();
        c->setCurrentIndex(k);
        ConfirmaCelula(janela->gridEntrega, c);
        QApplication::processEvents();
    }
    // The four quantities of a row: "QTDFUT/QTDPEN/ENTREGAR/CANCELA_ORIGINAL".
    QString Quantidades(int numite)
    {
        return Campo(numite, "QTDFUT") + "/" + Campo(numite, "QTDPEN") + "/" + Campo(numite, "ENTREGAR") + "/"
               + Campo(numite, "CANCELA_ORIGINAL");
    }
    QString Itens902(const QString& colunas) const
    {
        return Valor("SELECT STRING_AGG(" + colunas + ", ' | ' ORDER BY NUMITE) FROM ZV_IVE WHERE SEQUEN = '    902001'");
    }
    QString ItensDav(const QString& colunas) const
    {
        return Valor("SELECT STRING_AGG(" + colunas + ", ' | ' ORDER BY NUMITE) FROM ZV_IOR WHERE NUMPED = '00902001'");
    }
    QString Estado() const
    {
        return Itens902("NUMITE||':'||QTDMOV||':'||VLRMOV||':'||COALESCE(QTDFUT,0)||':'||COALESCE(QTDPEN,0)||':'||SITMOV")
               + " # " + ItensDav("NUMITE||':'||QTDITE||':'||FLGEST") + " # "
               + Valor("SELECT STRING_AGG(FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE WHERE SEQIVE = '    902001'");
    }

    TdmEfetivaEntregaFutura* dm = nullptr;
    QPointer<TfrmEfetivaEntregaFutura> janela;
    QStringList mensagens;
    QList<int> respostas;
    std::function<void()> aoMostrar;
    int pesquisas = 0;
};

class EntregaFuturaPesquisa : public EntregaFutura {};
class EntregaFuturaEdicao : public EntregaFutura {};
class EntregaFuturaGravacao : public EntregaFutura {};
class EntregaFuturaParcial : public EntregaFutura {};
class EntregaFuturaFalha : public EntregaFutura {};
class EntregaFuturaEndereco : public EntregaFutura {};

} // namespace

TEST_F(EntregaFuturaPesquisa, ListaOsItensComSeusValores)
{
    Abre();
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->tbMarcaTodos->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(Itens(), "1 2 3") << mensagens.join(" | ").toStdString() << "\n" << dm->qrDinNotas->SQL().Text().toStdString();
    EXPECT_TRUE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->lpFiltros->isEnabled());
    struct Caso {
        int item;
        const char* campo;
        const char* valor;
    };
    const Caso casos[] = {
        {1, "DOCUME", "N1/902-90201"}, {1, "QTDJAENT", "2"},   {1, "QTDSEP", "1"},         {1, "QTDPEN", "1"},
        {1, "ENTREGAR", "1"},         {1, "QTDFUT", "7"},     {1, "NATURE", "5102"},      {1, "APVEND", "GERENTE"},
        {1, "TIPENT", "5"},           {1, "FATCON", "1"},     {1, "APLICA", "T"},         {1, "VIRTUAL", "F"},
        {2, "NUMLOT", "L-9021-A"},    {2, "LOT_QTDEST", "50"}, {2, "USALOT", "T"},        {2, "QTDMUL", "2"},
        {2, "DESMUL", "Principal"},   {3, "QTDJAENT", "0"},   {3, "IOR_VLRITE", "14.29"}, {3, "ITEDIV", "BRANCA"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Campo(c.item, c.campo), QString::fromLatin1(c.valor)) << c.item << " " << c.campo;
    EXPECT_TRUE(Campo(1, "ENDERECO").startsWith("RUA DOS IPES, 10")) << Campo(1, "ENDERECO").toStdString();
    // Only the editable fields take edits.
    for (const char* c : {"QTDFUT", "QTDPEN", "DOCUME", "NUMLOT"})
        EXPECT_EQ(dm->qrDinNotas->FieldByName(c).ReadOnly, QByteArray(c) != "NUMLOT") << c;
    // The addresses of the customer and the volumes of the items.
    EXPECT_EQ(dm->qrDin_End->RecordCount(), 3);
    int volumes = 0;
    for (int l = 0; l < dm->qrDin_Ivo->RecordCount(); ++l)
        volumes += dm->qrDin_Ivo->ValorLinha(l, dm->qrDin_Ivo->IndiceCampo("SEQIVE")).toString() == "    902001";
    EXPECT_EQ(volumes, 2);
    // "&Cancelar" drops the result.
    janela->btCancelar->click();
    EXPECT_FALSE(dm->qrDinNotas->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
}

TEST_F(EntregaFuturaPesquisa, CondicoesFixasEscondemItens)
{
    struct Caso {
        const char* muda;
        const char* volta;
        const char* itens;
    };
    const Caso casos[] = {
        {"UPDATE ZV_IVE SET FLGFUT = NULL WHERE SEQUEN = '    902001' AND NUMITE = 2",
         "UPDATE ZV_IVE SET FLGFUT = 'F' WHERE SEQUEN = '    902001' AND NUMITE = 2", "1 3"},
        {"UPDATE ZV_IVE SET FLGFUT = 'E' WHERE SEQUEN = '    902001' AND NUMITE = 2",
         "UPDATE ZV_IVE SET FLGFUT = 'F' WHERE SEQUEN = '    902001' AND NUMITE = 2", "1 3"},
        // Nothing still due hides the item; a quantity in the future alone keeps it.
        {"UPDATE ZV_IVE SET QTDPEN = 0, QTDFUT = 0 WHERE SEQUEN = '    902001' AND NUMITE = 3",
         "UPDATE ZV_IVE SET QTDPEN = 1, QTDFUT = 6 WHERE SEQUEN = '    902001' AND NUMITE = 3", "1 2"},
        {"UPDATE ZV_IVE SET QTDPEN = 0 WHERE SEQUEN = '    902001' AND NUMITE = 3",
         "UPDATE ZV_IVE SET QTDPEN = 1 WHERE SEQUEN = '    902001' AND NUMITE = 3", "1 2 3"},
        {"UPDATE ZV_IVE SET SITMOV = 'C' WHERE SEQUEN = '    902001' AND NUMITE = 1",
         "UPDATE ZV_IVE SET SITMOV = 'A' WHERE SEQUEN = '    902001' AND NUMITE = 1", "2 3"},
        {"UPDATE ZV_IOR SET TIPENT = '2' WHERE NUMPED = '00902001' AND NUMITE = 1",
         "UPDATE ZV_IOR SET TIPENT = '5' WHERE NUMPED = '00902001' AND NUMITE = 1", "2 3"},
        {"UPDATE ZV_VEN SET FLGEST = 'C' WHERE SEQUEN = '    902001'", "UPDATE ZV_VEN SET FLGEST = 'A' WHERE SEQUEN = '    902001'", ""},
        {"UPDATE ZV_ORC SET TIPPED = 'S' WHERE NUMPED = '00902001'", "UPDATE ZV_ORC SET TIPPED = 'O' WHERE NUMPED = '00902001'", ""},
        // A DAV without its delivery-address row never shows.
        {"UPDATE ZV_ORC SET NUMENT = 9 WHERE NUMPED = '00902001'", "UPDATE ZV_ORC SET NUMENT = 1 WHERE NUMPED = '00902001'", ""},
    };
    for (const Caso& c : casos) {
        Sql(c.muda);
        Abre();
        janela->btPesquisar->click();
        EXPECT_EQ(Itens(), c.itens) << c.muda;
        Sql(c.volta);
    }
    PesquisaDemo();
    EXPECT_EQ(Itens(), "1 2 3");
}

TEST_F(EntregaFuturaPesquisa, CriteriosVinculadosEDatas)
{
    // A quote in the series is a value like any other.
    Abre();
    janela->ckDocumento->click();
    DigitaESai(janela->edCODSER, "N'");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.join(" | "), "Aviso: Nenhuma venda satisfaz a condição");
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(dm->qrDinNotas->Active());
    EXPECT_EQ(janela->edCODSER->text(), "N'");
    EXPECT_TRUE(dm->qrDinNotas->SQL().Text().contains(":DOC_CODSER"));
    // The partner filter.
    Abre();
    janela->CheckBoxPar->click();
    janela->edParFil->setCurrentIndex(janela->edParFil->findData("001"));
    janela->ComboDlgPar->setText("8921");
    janela->btPesquisar->click();
    EXPECT_EQ(Itens(), "1 2 3") << mensagens.join(" | ").toStdString();
    // The forecast: the DAV expects the goods in 20 days.
    struct Caso {
        int de, ate;
        const char* mensagem;
        const char* itens;
    };
    const Caso casos[] = {
        {0, 10, "Aviso: Nenhuma venda satisfaz a condição", ""},
        {15, 25, "", "1 2 3"},
        {25, 15, "Erro: As datas devem estar em ordem cronológica", ""},
        {-1, 10, "Erro: Informe data inicial", ""},
        {0, -1, "Erro: Informe data final", ""},
    };
    for (const Caso& c : casos) {
        Abre();
        janela->ck_previsao->click();
        TfrmAchaBase::DefineDataDe(janela->DataInicial, c.de < 0 ? QDate() : QDate::currentDate().addDays(c.de));
        TfrmAchaBase::DefineDataDe(janela->DataFinal, c.ate < 0 ? QDate() : QDate::currentDate().addDays(c.ate));
        janela->btPesquisar->click();
        EXPECT_EQ(mensagens.join(" | "), QString::fromUtf8(c.mensagem)) << c.de << "-" << c.ate;
        EXPECT_EQ(Itens(), c.itens) << c.de << "-" << c.ate;
    }
}

TEST_F(EntregaFuturaPesquisa, CodigoDoParceiroProcuradoEmCadaSaida)
{
    Abre();
    janela->CheckBoxPar->click();
    janela->edParFil->setCurrentIndex(janela->edParFil->findData("001"));
    // A code put in without typing is looked up on leaving too.
    janela->ComboDlgPar->setText("8921");
    emit janela->ComboDlgPar->editingFinished();
    EXPECT_EQ(janela->DBNOMPAR->text(), "RENATA");
    EXPECT_EQ(pesquisas, 0);
    // An empty code opens the search once; the focus it takes does not run the rule again.
    DefineRoteiroPesquisas([this](TfrmAchaBase&) {
        ++pesquisas;
        emit janela->ComboDlgPar->editingFinished();
    });
    janela->ComboDlgPar->clear();
    emit janela->ComboDlgPar->editingFinished();
    EXPECT_EQ(pesquisas, 1);
}

TEST_F(EntregaFuturaPesquisa, ColunasOpcionaisSoComAsFuncionalidades)
{
    for (const bool com : {true, false}) {
        Sql(com ? "INSERT INTO ZV_FUN (NOMFUN) SELECT 'SUBSTT_FUT' WHERE NOT EXISTS (SELECT 1 FROM ZV_FUN WHERE NOMFUN = 'SUBSTT_FUT');"
                  "INSERT INTO ZV_FUN (NOMFUN) SELECT 'ICMSEFET' WHERE NOT EXISTS (SELECT 1 FROM ZV_FUN WHERE NOMFUN = 'ICMSEFET')"
                : "DELETE FROM ZV_FUN WHERE NOMFUN IN ('SUBSTT_FUT', 'ICMSEFET')");
        Abre();
        EXPECT_EQ(janela->SubsttFut(), com);
        EXPECT_EQ(janela->IcmsEfet(), com);
        janela->btPesquisar->click();
        const QString sql = dm->qrDinNotas->SQL().Text();
        for (const char* c : {"SUBSTT_FUT", "REDEFE", "PEREFE", "BASEFE", "VLREFE"})
            EXPECT_EQ(sql.contains(QLatin1String(c)), com) << c;
        EXPECT_EQ(Itens(), "1 2 3");
    }
}

TEST_F(EntregaFuturaEdicao, LinhaRecalculadaAoDigitar)
{
    PesquisaDemo();
    ASSERT_EQ(Itens(), "1 2 3");
    Digita(1, "ENTREGAR", "3");
    EXPECT_EQ(Quantidades(1), "5/3/3/F");
    Escolhe(1, "TIPENT", "Entrega pela loja");
    EXPECT_EQ(Campo(1, "TIPENT"), "2");
    EXPECT_EQ(Quantidades(1), "4/1/3/F");
    Digita(1, "ENTREGAR", "-2");
    EXPECT_EQ(Quantidades(1), "7/1/0/F");
    // The whole item 3 to another type.
    Escolhe(3, "TIPENT", "Entrega imediata");
    Digita(3, "ENTREGAR", "7");
    EXPECT_EQ(Quantidades(3), "0/0/7/T");
    Digita(3, "ENTREGAR", "6");
    EXPECT_EQ(Quantidades(3), "1/0/6/F");
    // Tiles sold in twos: 4 goes in, 3 is refused and goes back to 0.
    mensagens.clear();
    Digita(2, "ENTREGAR", "4");
    EXPECT_EQ(Quantidades(2), "16/4/4/F");
    Digita(2, "ENTREGAR", "3");
    EXPECT_EQ(mensagens.join(" | "), "Aviso: A quantidade inserida deve ser um número múltiplo do número: 2.");
    EXPECT_EQ(Quantidades(2), "20/0/0/F");
    // Esc with a row being edited asks before dropping everything.
    respostas = {idNo};
    mensagens.clear();
    Vai(2);
    dm->qrDinNotas->Edit();
    Tecla(janela->btCancelar, Qt::Key_Escape);
    EXPECT_EQ(mensagens.join(" | "), "Abandono de Alteração: Dados alterados. Deseja abandonar alterações ?");
    EXPECT_TRUE(dm->qrDinNotas->Active());
    respostas = {idYes};
    janela->btCancelarClick();
    EXPECT_FALSE(dm->qrDinNotas->Active());
}

TEST_F(EntregaFuturaEdicao, ReplicarSoNaColunaEntregaFuturaESoNoTipoCinco)
{
    PesquisaDemo();
    Escolhe(1, "TIPENT", "Entrega pela loja");
    Vai(2, "ENTREGAR");
    janela->pm_ReplicarPopup();
    EXPECT_FALSE(janela->bt_replicar->isEnabled());
    Vai(2, "QTDFUT");
    janela->pm_ReplicarPopup();
    EXPECT_TRUE(janela->bt_replicar->isEnabled());
    EXPECT_EQ(janela->ReplicaremTodos1->text(), "Replicar Entrega Futura p/ Quantidade a Entregar (todos)");
    // Only the rows ticked in "Replicar": item 3.
    dm->qrDinNotas->DefineValorMemoria(Vai(3, "QTDFUT"), dm->qrDinNotas->IndiceCampo("VIRTUAL"), "T");
    Vai(2, "QTDFUT");
    janela->Replicarparamarcados1->trigger();
    EXPECT_EQ(Quantidades(3), "0/7/7/F");
    EXPECT_EQ(Quantidades(2), "16/4/4/F");
    Vai(2, "QTDFUT");
    janela->bt_replicar->click();
    EXPECT_EQ(Quantidades(2), "0/20/20/F");
    EXPECT_EQ(Quantidades(1), "6/1/1/F") << "the row of type '2' is skipped";
}

TEST_F(EntregaFuturaEdicao, LoteTrocadoLimpoEConferidoNoSaldo)
{
    PesquisaDemo();
    // L-9021-B holds 3 tiles, the DAV item wants 20: asked, No keeps no lot.
    respostas = {idNo};
    Digita(2, "NUMLOT", "L-9021-B");
    EXPECT_EQ(mensagens.join(" | "), "Confirmação: Não existe estoque suficiente para esta quantidade neste lote. Continuar?");
    EXPECT_EQ(Campo(2, "NUMLOT") + "|" + Campo(2, "FILLOT") + "|" + Campo(2, "SEQLOT"), "||");
    EXPECT_EQ(pesquisas, 0);
    // Yes keeps it with its balance and supplier.
    respostas = {idYes};
    Digita(2, "NUMLOT", "L-9021-B");
    EXPECT_EQ(Campo(2, "SEQLOT") + "|" + Campo(2, "LOT_QTDEST"), "9022|3");
    EXPECT_FALSE(Campo(2, "LOT_NOMFOR").isEmpty());
    // Erasing the number clears the lot.
    Digita(2, "NUMLOT", "");
    EXPECT_EQ(Campo(2, "FILLOT") + "|" + Campo(2, "LOT_NOMFOR"), "|");
    // Type '7' clears the lot, and the picker leaves such a row alone.
    respostas = {idYes};
    Digita(2, "NUMLOT", "L-9021-A");
    EXPECT_EQ(Campo(2, "SEQLOT"), "9021");
    Escolhe(2, "TIPENT", "Encomenda");
    EXPECT_EQ(Campo(2, "SEQLOT") + "|" + Campo(2, "NUMLOT"), "|");
    Vai(2);
    janela->db_NUMLOTCustomDlg(false);
    EXPECT_EQ(pesquisas, 0);
}

TEST_F(EntregaFuturaEdicao, ChecagensDaConfirmacaoVoltamAoEstadoDeCriterios)
{
    const QString antes = Estado();
    struct Caso {
        std::function<void(EntregaFutura&)> edita;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](EntregaFutura& t) { t.janela->tbDesmarcaTodos->click(); },
         "Aviso: Marque pelo menos uma nota para efetivação de entrega futura!"},
        // The address of item 1, partly delivered, changes only with a new type.
        {[](EntregaFutura& t) { t.Escolhe(1, "ENDERECO", "001/2 - "); },
         "Aviso: Para alterar o endereço de entrega do item N1/902-90201-1 informe um novo tipo de entrega. Este item já foi "
         "separado e possui nota de remessa!"},
        {[](EntregaFutura& t) { t.Digita(1, "ENTREGAR", "0,5"); },
         "Aviso: A quantidade a ser entregue para o item N1/902-90201-1 deve variar entre 1.0000 e 8.0000!"},
        {[](EntregaFutura& t) {
             t.Escolhe(3, "TIPENT", "Entrega imediata");
             t.Digita(3, "ENTREGAR", "0");
         },
         "Aviso: É necessário informar quantidade a entregar para o item N1/902-90201-3 com o novo tipo de entrega!"},
        // An untouched tile row without a lot blocks the run until it is unticked.
        {[](EntregaFutura& t) { t.Digita(2, "NUMLOT", ""); },
         "Aviso: É obrigatório informar o número de lote, para produtos que usam lote N1/902-90201-2!"},
    };
    for (const Caso& c : casos) {
        PesquisaDemo();
        mensagens.clear();
        c.edita(*this);
        janela->btOk->click();
        EXPECT_EQ(mensagens.join(" | "), QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(dm->qrDinNotas->Active());
        EXPECT_TRUE(janela->btPesquisar->isEnabled());
    }
    EXPECT_EQ(Estado(), antes) << "nothing written";
}

TEST_F(EntregaFuturaGravacao, LiberaMoveParteETudoTrocaEnderecoELote)
{
    Sql("INSERT INTO ZV_FUN (NOMFUN) SELECT F FROM (VALUES ('SUBSTT_FUT'), ('ICMSEFET')) V (F) "
        " WHERE NOT EXISTS (SELECT 1 FROM ZV_FUN WHERE NOMFUN = F);"
        "UPDATE ZV_IVE SET SUBSTT_FUT = 10, BASEFE = 20 WHERE SEQUEN = '    902001' AND NUMITE = 1;"
        // Item 3 has a printed volume (not counted as separated) and a link already ordered.
        "INSERT INTO ZV_IVO (CODFIL, SEQUEN, FLGEST, FILPED, TIPPED, NUMPED, NUMITE, FILIVE, SEQIVE, NUMIVE, FILVOL, CONTEM,"
        " QTDFAL, FILIMP, SIGNAT) VALUES ('001', '    902003', 'P', '001', 'O', '00902001', 3, '001', '    902001', 3, '001',"
        " 2, 0, '001', 2);"
        "INSERT INTO ZV_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FILMAT, CODMAT, CODCOR, CODTAM, QTDENC, FLGEST) "
        "VALUES ('001', '001', '    902001', 3, '001', '090201', 71, 81, 2, 'E')");
    PesquisaDemo();
    ASSERT_TRUE(janela->SubsttFut() && janela->IcmsEfet());
    // Item 1: 4 of 10 to "Entrega pela loja" at the second address.
    Escolhe(1, "TIPENT", "Entrega pela loja");
    Digita(1, "ENTREGAR", "4");
    Escolhe(1, "ENDERECO", "001/2 - ");
    EXPECT_EQ(Campo(1, "FILEND") + "/" + Campo(1, "NUMEND"), "001/2");
    // Item 2: 6 tiles released, lot B kept though short.
    Digita(2, "ENTREGAR", "6");
    respostas = {idYes};
    Digita(2, "NUMLOT", "L-9021-B");
    // Item 3: all 7 to an order.
    Escolhe(3, "TIPENT", "Encomenda");
    Digita(3, "ENTREGAR", "7");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->qrDinNotas->Active());

    // Sale items: 1 reduced, 2 released with its new lot, 3 cancelled; 4 and 5 new.
    EXPECT_EQ(Itens902("NUMITE||':'||QTDMOV||':'||VLRMOV||':'||COALESCE(QTDFUT,-9)||':'||COALESCE(QTDPEN,-9)||':'||SITMOV||':'||"
                       "COALESCE(FLGFUT,'-')||':'||COALESCE(TRIM(SEQLOT),'-')"),
              "1:6.0000:60.00:3.0000:1.0000:A:E:- | 2:20.0000:300.00:14.0000:6.0000:A:F:9022 | "
              "3:7.0000:100.00:-1.0000:-6.0000:C:E:- | 4:4.0000:40.00:-9:4.0000:A:-:- | 5:7.0000:100.00:7.0000:7.0000:A:E:-");
    // The shares of item 1 on both sides add up to the old values.
    EXPECT_EQ(Itens902("BASICM||'/'||VLRICM||'/'||QTDMPB||'/'||COMISS||'/'||SUBFRE||'/'||ICMINT||'/'||SUBSTT_FUT||'/'||BASEFE"),
              "60.00/10.80/6.0000/3.0000/0.60/4.2000/6.0000/12.0000 | 300.00/54.00/20.0000/15.0000/3.00/7.0000/0.0000/0.0000 | "
              "100.00/18.00/7.0000/5.0000/0.70/7.0000/0.0000/0.0000 | 40.00/7.20/4.0000/2.0000/0.40/2.8000/4.0000/8.0000 | "
              "100.00/18.00/7.0000/5.0000/0.70/7.0000/0.0000/0.0000");
    EXPECT_EQ(Valor("SELECT SITKIT||LANEST||CODMUL||DUMMY||ICMTIP||SIGNAT||FILVDD FROM ZV_IVE WHERE SEQUEN = '    902001' AND NUMITE = 4"),
              "2R0A02001");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IVE WHERE SEQUEN = '    902001' AND NUMITE IN (4, 5) AND VEN_DATHOR IS NOT NULL"), "2");
    // DAV items: 1 reduced, 3 cancelled; 4 and 5 new with their type, address, sub-stock.
    EXPECT_EQ(ItensDav("NUMITE||':'||ORDITE||':'||QTDITE||':'||QTDENT||':'||VLRCUS||':'||VLRPGT||':'||VLRFRE||':'||FLGEST||':'||"
                       "TIPENT||':'||COALESCE(FILEND,'-')||COALESCE(NUMEND,0)||':'||CODMUL||':'||COALESCE(FILIVE||TRIM(SEQIVE)||NUMIVE,'-')"),
              "1:1:6.0000:6.0000:120.0000:60.0000:6.0000:E:5:0011:0:0019020011 | "
              "2:2:20.0000:20.0000:180.0000:300.0000:30.0000:E:5:0012:0:0019020012 | "
              "3:3:7.0000:7.0000:140.0000:100.0000:7.0000:C:5:0011:0:0019020013 | "
              "4:4:4.0000:4.0000:80.0000:40.0000:4.0000:E:2:0012:0:0019020014 | "
              "5:5:7.0000:7.0000:140.0000:100.0000:7.0000:E:7:0011:1:0019020015");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IOR WHERE NUMPED = '00902001' AND NUMITE IN (4, 5) AND ENTREG IS NOT NULL "
                    "AND ATU_EM IS NOT NULL AND FILMAT = '001' AND CODMAT = '090201'"),
              "2");
    // Links of item 1: the 3 'A' cancelled, the 5 'E' reduced by the remaining 1; the whole move
    // of item 3 cancels its ordered link.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMIVE||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE WHERE SEQIVE = '    902001'"),
              "1C3.0000 1E4.0000 3C2.0000");
    // The volumes of the changed item 1 rewritten as they were; the open volume of item 3,
    // moved whole, cancelled.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMIVE||FLGEST||SIGNAT, ' ' ORDER BY SEQUEN) FROM ZV_IVO WHERE SEQIVE = '    902001'"),
              "1P2 1C2 3C2");
}

TEST_F(EntregaFuturaEndereco, EnderecoEscolhidoPelaChaveEQuantidadeDevolvidaAoFuturo)
{
    // A fourth address of the customer with the text of the first.
    Sql("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO, NOMCID, SIGEST, CODCEP,"
        " CODLOG, NUMDOC, LOCTRA, SIGNAT) SELECT FILCLI, CODCLI, CODFIL, 4, TIPEND, ENDERE, NUMERO, COMPLE, BAIRRO, NOMCID,"
        " SIGEST, CODCEP, CODLOG, NUMDOC, LOCTRA, SIGNAT FROM ZV_END WHERE FILCLI = '001' AND CODCLI = '  8921' AND NUMEND = 1");
    PesquisaDemo();
    const QString texto = Campo(3, "ENDERECO");
    // Item 3 (nothing delivered) goes to the twin address; its released unit goes back to the future.
    Escolhe(3, "ENDERECO", "001/4 - ");
    EXPECT_EQ(Campo(3, "FILEND") + "/" + Campo(3, "NUMEND") + " " + Campo(3, "ENDERECO"), "001/4 " + texto);
    Digita(3, "ENTREGAR", "0");
    EXPECT_EQ(Quantidades(3), "7/0/0/F");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(ItensDav("NUMITE||':'||FILEND||'/'||NUMEND"), "1:001/1 | 2:001/2 | 3:001/4");
    EXPECT_EQ(Itens902("NUMITE||':'||QTDFUT||'/'||QTDPEN"), "1:7.0000/1.0000 | 2:16.0000/4.0000 | 3:7.0000/0.0000");
    // The item, all in the future again, is still found.
    PesquisaDemo();
    EXPECT_EQ(Itens(), "1 2 3");
    EXPECT_EQ(Quantidades(3), "7/0/0/F");
    EXPECT_EQ(Campo(3, "NUMEND") + " " + Campo(3, "ENDERECO"), "4 " + texto);
}

TEST_F(EntregaFuturaEdicao, BotoesPegamOValorDigitadoEReplicarConfereOMultiplo)
{
    PesquisaDemo();
    // 3 typed in the cell, still open, when "Inverte a seleção" is clicked.
    const int l = Vai(1, "ENTREGAR");
    QWidget* ed = EditaCelula(janela->gridEntrega, l, "ENTREGAR");
    auto* linha = qobject_cast<QLineEdit*>(ed);
    ASSERT_NE(linha, nullptr);
    linha->setText("3");
    janela->tbInverte->click();
    EXPECT_EQ(Quantidades(1), "5/3/3/F");
    EXPECT_EQ(Campo(1, "APLICA"), "F");
    // Tiles now sold in threes: replicating 4 + 16 is refused and reset to 0.
    Sql("UPDATE ZV_GRA SET QTDMUL = 3 WHERE FILMAT = '001' AND CODMAT = '090202'");
    janela->btCancelarClick();
    PesquisaDemo();
    Vai(2, "QTDFUT");
    janela->pm_ReplicarPopup();
    mensagens.clear();
    janela->bt_replicar->click();
    Sql("UPDATE ZV_GRA SET QTDMUL = 2 WHERE FILMAT = '001' AND CODMAT = '090202'");
    EXPECT_EQ(mensagens.join(" | "), "Aviso: A quantidade inserida deve ser um número múltiplo do número: 3.");
    EXPECT_EQ(Quantidades(2), "20/0/0/F");
    EXPECT_EQ(Quantidades(3), "0/7/7/F");
}

TEST_F(EntregaFuturaParcial, ParcelaArredondadaNosDoisLadosSemFuncionalidades)
{
    Sql("DELETE FROM ZV_FUN WHERE NOMFUN IN ('SUBSTT_FUT', 'ICMSEFET');"
        "UPDATE ZV_IVE SET SUBSTT_FUT = 10, FILLOT = '001' WHERE SEQUEN = '    902001' AND NUMITE = 3;"
        "UPDATE TD_FIL SET MUL_TIPENT0 = NULL WHERE CODFIL = '001';"
        "INSERT INTO ZV_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FILMAT, CODMAT, CODCOR, CODTAM, QTDENC, FLGEST) "
        "VALUES ('001', '001', '    902001', 3, '001', '090201', 71, 81, 2, 'A')");
    PesquisaDemo();
    // 3 of 7 to "Entrega imediata": 100.00 * 3 / 7 = 42.857... written 42.86 on both sides.
    Escolhe(3, "TIPENT", "Entrega imediata");
    Digita(3, "ENTREGAR", "3");
    EXPECT_EQ(Quantidades(3), "4/0/3/F");
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Itens902("NUMITE||':'||QTDMOV||':'||VLRMOV||':'||BASICM||':'||QTDMPB||':'||SUBSTT_FUT||':'||COALESCE(FLGFUT,'-')"),
              "1:10.0000:100.00:100.00:10.0000:0.0000:F | 2:20.0000:300.00:300.00:20.0000:0.0000:F | "
              "3:4.0000:57.14:57.14:4.0000:10.0000:E | 4:3.0000:42.86:42.86:3.0000:0.0000:-");
    EXPECT_EQ(ItensDav("NUMITE||':'||QTDITE||':'||VLRCUS||':'||TIPENT||':'||COALESCE(CODMUL, -1)||':'||COALESCE(FILLOT, '-')"),
              "1:10.0000:200.0000:5:0:- | 2:20.0000:180.0000:5:0:001 | 3:4.0000:80.0000:5:0:- | 4:3.0000:60.0000:0:0:-");
    // The new sale item keeps the lot branch alone; the DAV item takes both or none.
    EXPECT_EQ(Valor("SELECT COALESCE(FILLOT, '-')||COALESCE(SEQLOT, '-') FROM ZV_IVE WHERE SEQUEN = '    902001' AND NUMITE = 4"),
              "001-");
    EXPECT_EQ(Valor("SELECT STRING_AGG(FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE WHERE SEQIVE = '    902001' AND NUMIVE = 3"),
              "C2.0000");
    for (const char* c : {"SUBSTT_FUT", "REDEFE", "PEREFE", "BASEFE", "VLREFE"})
        EXPECT_FALSE(dm->ComandosDivisao().join('\n').contains(QLatin1String(c))) << c;
    EXPECT_EQ(dm->ComandosDivisao().size(), 5) << dm->ComandosDivisao().join("\n---\n").toStdString();
}

TEST_F(EntregaFuturaFalha, ErroNaSegundaDivisaoDesfazTudo)
{
    // The DAV item of item 3 holds no quantity: its split cannot share the values.
    Sql("UPDATE ZV_IOR SET QTDITE = 0 WHERE NUMPED = '00902001' AND NUMITE = 3");
    const QString antes = Estado();
    PesquisaDemo();
    Escolhe(1, "TIPENT", "Entrega pela loja");
    Digita(1, "ENTREGAR", "4");
    Escolhe(3, "TIPENT", "Entrega imediata");
    Digita(3, "ENTREGAR", "3");
    mensagens.clear();
    // While the boxes show, "O&K" is off and a second run is refused.
    QList<bool> okLigado;
    aoMostrar = [&] {
        okLigado << janela->btOk->isEnabled();
        janela->btOkClick();
    };
    janela->btOk->click();
    aoMostrar = nullptr;
    EXPECT_EQ(okLigado, QList<bool>({false, false}));
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao alterar tipo de entrega!\n")) << mensagens[0].toStdString();
    EXPECT_EQ(mensagens[1], "Erro: Não foi possível efetuar a gravação!");
    EXPECT_EQ(Estado(), antes) << "the first split rolled back too";
    EXPECT_FALSE(dm->qrDinNotas->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // An address update that touches a locked-out row fails with its own box first.
    Sql("CREATE FUNCTION ZV_TESTE_FALHA_EF() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'FALHA DE TESTE'; END $$ "
        "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA_EF BEFORE UPDATE ON ZV_IOR FOR EACH ROW EXECUTE FUNCTION ZV_TESTE_FALHA_EF()");
    PesquisaDemo();
    Escolhe(3, "ENDERECO", "001/2 - ");
    mensagens.clear();
    janela->btOk->click();
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao alterar endereço de entrega!\n")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("FALHA DE TESTE"));
    EXPECT_EQ(mensagens[1], "Erro: Não foi possível efetuar a gravação!");
    Sql("DROP TRIGGER TG_TESTE_FALHA_EF ON ZV_IOR; DROP FUNCTION ZV_TESTE_FALHA_EF()");
}

namespace {
class EntregaFuturaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(EntregaFuturaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmEfetivaEntregaFutura, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Vendas\\Títulos > Entrega Futura"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmEfetivaEntregaFutura*>(principal->LocalizaFormulario(QStringLiteral("frmEfetivaEntregaFutura")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmEfetivaEntregaFutura);
    EXPECT_EQ(j->windowTitle(), "Efetivação de Entrega Futura");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->btPesquisarClick();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btOk->isEnabled());
}

TEST_F(EntregaFuturaEdicao, ConsultaNotaPedePermissao38EAbreANotaDaLinha)
{
    PesquisaDemo();
    Vai(2);
    PermissoesSessao[37] = false;
    janela->tbConsultaNota->click();
    EXPECT_EQ(mensagens.join(" | "), "Aviso: Usuário sem permissão 038 - Consultar vendas");
    EXPECT_TRUE(FrmConNot == nullptr || !FrmConNot->isVisible());
    PermissoesSessao[37] = true;
    mensagens.clear();
    Vai(2);
    janela->tbConsultaNota->click();
    ASSERT_NE(FrmConNot, nullptr) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(FrmConNot->NotaAberta()) << mensagens.join(" | ").toStdString() << " pesquisas " << pesquisas << " fil [" << FrmConNot->Edfilial->currentData().toString().toStdString() << "] ecf [" << FrmConNot->EdECF->text().toStdString() << "]";
    EXPECT_EQ(FrmConNot->Ednota->text().trimmed(), "90201");
    EXPECT_TRUE(dm->qrDinNotas->Active()) << "the search window is unchanged";
    FrmConNot->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EntregaFuturaEdicao, FecharComAlteracoesPergunta)
{
    PesquisaDemo();
    Digita(1, "ENTREGAR", "3");
    const QString pergunta = "Abandono de alteração: Foram alterados dados da efetivação de entrega futura.  Deseja abandonar as "
                             "alterações?";
    // Cancel keeps the window and its edits.
    respostas = {idCancel};
    mensagens.clear();
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens.join(" | "), pergunta);
    EXPECT_EQ(Quantidades(1), "5/3/3/F");
    // No confirms (the released 3 written) and stays open in the criteria state.
    respostas = {idNo};
    mensagens.clear();
    EXPECT_FALSE(janela->close());
    EXPECT_EQ(mensagens.join(" | "), pergunta);
    EXPECT_FALSE(dm->qrDinNotas->Active());
    EXPECT_EQ(Itens902("QTDFUT||'/'||QTDPEN").section(" | ", 0, 0), "5.0000/3.0000");
    // Without changes it closes at once.
    mensagens.clear();
    EXPECT_TRUE(janela->close());
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(EntregaFuturaEdicao, TeclasDaJanela)
{
    Abre();
    // F4 searches from a criteria field; Esc with a result drops it; Esc without one closes.
    Tecla(janela->edNUMECF, Qt::Key_F4);
    EXPECT_EQ(Itens(), "1 2 3");
    EXPECT_TRUE(janela->btOk->isEnabled());
    Tecla(janela->btOk, Qt::Key_Escape);
    EXPECT_FALSE(dm->qrDinNotas->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // F12 confirms: nothing changed, nothing written, back to the criteria.
    Tecla(janela->edNUMECF, Qt::Key_F4);
    mensagens.clear();
    Tecla(janela->btPesquisar, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->qrDinNotas->Active());
    QPointer<TfrmEfetivaEntregaFutura> j(janela);
    Tecla(janela->edNUMECF, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull() || !j->isVisible());
}
