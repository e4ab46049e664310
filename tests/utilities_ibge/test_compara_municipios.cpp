// The comparison of municipalities with the IBGE table: the listing and suggestion rules on
// values, then the window driven offscreen over municipalities of the tests' own (Roraima's
// and Amapá's IBGE rows of the reference data): divergent ones listed, marked and corrected,
// checked in ZV_MUN.
#include "ZVCGrade.h"
#include "ZVDComparaMunicipios.h"
#include "ZVFComparaMunicipios.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUComparaMunicipios.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

using namespace ZVControles;

namespace {
// Decodes the narrow literals as UTF-8, so that accented names such as MUCAJAÍ reach the rules and
// the message checks intact.
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

// The cases fit a limit that includes its own value: a pair is listed when its similarity is at or
// below the percentage. Identical names score 100, so they are listed at 100 and left out at 99;
// names with nothing in common score 0 and are listed even at 0.
TEST(RegrasComparaMunicipios, ListagemPelaSimilaridade)
{
    struct Caso {
        int percentual;
        const char* municipio;
        const char* ibge;
        bool listado;
    } casos[] = {
        {100, "BOA VISTA", "BOA VISTA", true},         // identical names at 100
        {99, "BOA VISTA", "BOA VISTA", false},
        {99, "MACAPÁ", "Macapa", false},               // accents and case do not count
        {100, "MACAPÁ", "Macapa", true},
        {70, "BOA VISTA", "OIAPOQUE", true},
        {0, "AAAA", "ZZZZ", true},                     // nothing in common
        {0, "BOA VISTA", "BOA VISTA DO NORTE", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeDivergente(c.percentual, S(c.municipio), S(c.ibge)), c.listado) << c.percentual << " " << c.municipio;
}

TEST(RegrasComparaMunicipios, SugestaoPrimeiraAcimaDe80)
{
    // Two entries differ only by the accent. The search for MUCAJAI must return 1400308, the first
    // in list order, and not the exact spelling in 1400309; the name comes back without its
    // accent.
    const QList<TMunicipioIbge> rr{{"1400100", S("BOA VISTA")}, {"1400308", S("MUCAJAÍ")}, {"1400309", S("MUCAJAI")}};
    EXPECT_EQ(SugereMunicipio(QStringLiteral("MUCAJAI"), rr), QStringLiteral("1400308|MUCAJAI"));
    // One missing letter still leaves the names similar enough for a suggestion, while CARACARAI
    // has no close name here and a blank name gets none. In both of those cases the result is an
    // empty string.
    EXPECT_EQ(SugereMunicipio(QStringLiteral("BOA VIST"), rr), QStringLiteral("1400100|BOA VISTA"));
    EXPECT_TRUE(SugereMunicipio(QStringLiteral("CARACARAI"), rr).isEmpty());
    EXPECT_TRUE(SugereMunicipio(QStringLiteral("  "), rr).isEmpty());
    QString codigo, nome;
    // Only the first bar separates code from name; a later one stays in the name.
    SeparaSugestao(QStringLiteral("1400100|BOA VISTA|X"), codigo, nome);
    EXPECT_EQ(codigo, QStringLiteral("1400100"));
    EXPECT_EQ(nome, QStringLiteral("BOA VISTA|X"));
    // Values from 70 to 100 pass through unchanged. 101 is not clamped to 100 but becomes 0, and
    // so does empty text.
    for (const auto& [entrada, saida] : QList<std::pair<QString, QString>>{
             {"70", "70"}, {"100", "100"}, {"101", "0"}, {"0", "0"}, {"", ""}})
        EXPECT_EQ(AjustaPercentual(entrada), saida) << entrada.toStdString();
}

TEST(RegrasComparaMunicipios, CodigosEmBlocosDeMil)
{
    QStringList nomes;
    EXPECT_EQ(CondicaoCodigos("MUN.CODIGO", 2, nomes), QStringLiteral("(MUN.CODIGO IN (:C0, :C1))"));
    EXPECT_EQ(nomes, (QStringList{"C0", "C1"}));
    // 2500 codes make blocks of 1000, 1000 and 500, hence three IN lists joined by two ORs. The
    // names list still holds two entries from the call above, so a size of exactly 2500 also shows
    // that it is refilled and not appended to.
    const QString longa = CondicaoCodigos("MUN.CODIGO", 2500, nomes);
    EXPECT_EQ(nomes.size(), 2500);
    EXPECT_EQ(longa.count(QStringLiteral(" IN (")), 3);
    EXPECT_EQ(longa.count(QStringLiteral(" OR ")), 2);
    // Parameter numbering runs on across blocks: the first ends at C999 and the second starts at
    // C1000, so no name is repeated.
    EXPECT_TRUE(longa.contains(QStringLiteral(":C999) OR MUN.CODIGO IN (:C1000,")));
}

// Fixture that drives the real window without a user: the rows are inserted once for the suite,
// and each test gets a new window plus a message handler that records what is shown and answers
// from a queue.
class ComparaMunicipios : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // A static method hides the base one, so the base setup has to be called explicitly,
        // before the insert that uses s_banco.
        ZVDatabaseTest::SetUpTestSuite();
        // Wrong IBGE codes: two with a similar municipality in their state, one without;
        // one right; one whose code is unknown (never compared).
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle; "
            "INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) VALUES "
            "('   961', 'MUCAJAÍ', 'RR', 1400100, '69340', '69344'), "
            "('   962', 'MACAPA', 'AP', 1600600, '68900', '68914'), "
            "('   963', 'VILA INEXISTENTE', 'RR', 1400027, '69390', '69391'), "
            "('   964', 'BONFIM', 'RR', 1400159, '69380', '69389'), "
            "('   965', 'SEM IBGE', 'RR', 9999999, '69392', '69393')"));
    }
    void SetUp() override
    {
        caixas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m;
            // Types below 3 are just acknowledged with OK and take nothing from the queue.
            if (m.tipo < 3)
                return int(idOK);
            // Each queued answer serves one question. With the queue empty the answer is No, so a
            // test that queues nothing cannot confirm a change by accident.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        j = new TfrmCompararMunicipios(nullptr);
        Ativa(j);
    }
    void TearDown() override
    {
        // The QPointer turns null if the window has already been destroyed, which keeps this close
        // from touching a dead object.
        if (j)
            j->close();
        // No event loop runs between tests, so a deferred deletion has to be delivered by hand. It
        // happens while the handler is still installed, because the handler captures this fixture
        // and is removed only afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // The listed rows of the tests' own municipalities: code, suggestion and new IBGE code.
    QStringList Listados() const
    {
        QStringList r;
        TZQuery* d = j->Dm()->qr_MunicipiosDiferentes;
        for (int i = 0; i < d->RecordCount(); ++i) {
            // Codes are stored padded with blanks on the left, as in '   961', hence the trim
            // before testing the prefix. Filtering on 96 keeps other listed municipalities out of
            // the exact comparisons.
            const QString codigo = d->ValorLinha(i, d->IndiceCampo("CODIGO")).toString();
            if (codigo.trimmed().startsWith(QLatin1String("96")))
                r << codigo.trimmed() + " " + d->ValorLinha(i, d->IndiceCampo("SUGESTAO")).toString() + " "
                         + d->ValorLinha(i, d->IndiceCampo("NEW_CODIBG")).toString();
        }
        return r;
    }

    QPointer<TfrmCompararMunicipios> j;
    QList<TMensagemMostrada> caixas;
    // Answers for the coming questions, in the order they will be asked.
    QList<int> respostas;
};

TEST_F(ComparaMunicipios, ListaMarcaECorrige)
{
    EXPECT_EQ(j->ed_Percentual->text(), QStringLiteral("70"));
    EXPECT_FALSE(j->bt_Ok->isEnabled());
    EXPECT_FALSE(j->bt_Cancelar->isEnabled());
    // Digits only; out of range becomes 0 on leaving.
    Substitui(j->ed_Percentual, QStringLiteral("1a5x0"));
    // Letters are dropped as the text goes in, but the range is not checked yet: 150 stays until
    // the field loses focus.
    EXPECT_EQ(j->ed_Percentual->text(), QStringLiteral("150"));
    Sai(j->ed_Percentual);
    EXPECT_EQ(j->ed_Percentual->text(), QStringLiteral("0"));
    Substitui(j->ed_Percentual, QStringLiteral("70"));

    j->bt_Pesquisar->click();
    EXPECT_FALSE(j->bt_Pesquisar->isEnabled());
    EXPECT_FALSE(j->ed_Percentual->isEnabled());
    ASSERT_TRUE(j->bt_Ok->isEnabled());
    // 961 holds 1400100, the code of BOA VISTA, so its name diverges and 1400308 is suggested. 963
    // has no similar name in its state, and its two trailing blanks are the separators around an
    // empty suggestion and an empty code. 964 matches its code and 965 has an unknown one, so
    // neither appears.
    EXPECT_EQ(Listados(), (QStringList{"961 MUCAJAI 1400308", "962 MACAPA 1600303", "963  "}));
    // Only the tick is editable.
    TZQuery* d = j->Dm()->qr_MunicipiosDiferentes;
    EXPECT_TRUE(d->FieldByName("SUGESTAO").ReadOnly);
    EXPECT_FALSE(d->FieldByName("VIRTUAL").ReadOnly);

    // All marked, then the one without suggestion and MACAPA unmarked by clicking.
    j->bt_MarcarTodos->click();
    for (int i = 0; i < d->RecordCount(); ++i)
        EXPECT_EQ(d->ValorLinha(i, d->IndiceCampo("VIRTUAL")).toString(), QStringLiteral("T"));
    j->bt_DesmarcarTodos->click();
    // Clicks the tick of every row except 962. That includes 963, which has no new code to apply,
    // so the check of ZV_MUN below also covers a marked row without a suggestion.
    for (int i = 0; i < d->RecordCount(); ++i)
        if (d->ValorLinha(i, d->IndiceCampo("CODIGO")).toString().trimmed() != QLatin1String("962"))
            ClicaCelula(j->gr_Municipios, Celula(j->gr_Municipios, i, "VIRTUAL"));

    // No: nothing changes and the list stays.
    respostas = {idNo};
    // The handler is called directly, not through a click, because its return value tells whether
    // the update was done.
    EXPECT_FALSE(j->bt_OkClick());
    EXPECT_EQ(Valor("SELECT CODIBG FROM ZV_MUN WHERE CODIGO = '   961'").toLongLong(), 1400100);
    respostas = {idYes};
    ASSERT_TRUE(j->bt_OkClick()) << caixas.last().mensagem.toStdString();
    // The question being the last message also shows that no error box followed it.
    EXPECT_EQ(caixas.last().mensagem, S("Confirma alterar os municípios selecionados?"));
    // Only 961 changes. 962 was left unmarked, 963 was marked but had no suggestion, and 964 was
    // never listed.
    EXPECT_EQ(Valor("SELECT string_agg(TRIM(CODIGO) || ' ' || CODIBG, ', ' ORDER BY CODIGO) FROM ZV_MUN "
                    "WHERE CODIGO IN ('   961', '   962', '   963', '   964')")
                  .toString(),
              QStringLiteral("961 1400308, 962 1600600, 963 1400027, 964 1400159"));
    // Back to the search.
    EXPECT_FALSE(j->bt_Ok->isEnabled());
    EXPECT_TRUE(j->bt_Pesquisar->isEnabled());
    EXPECT_FALSE(d->Active());

    // Searched again at 70: MUCAJAÍ is no longer divergent.
    j->bt_Pesquisar->click();
    EXPECT_EQ(Listados(), (QStringList{"962 MACAPA 1600303", "963  "}));
    j->bt_Cancelar->click();
    EXPECT_TRUE(j->ed_Percentual->isEnabled());
    EXPECT_FALSE(j->bt_Cancelar->isEnabled());

    // At 0 nothing of the demo nor of these is that far apart.
    caixas.clear();
    // At 0 only names with nothing in common would be listed, so the search ends in a single
    // message and the window stays ready for another search.
    Substitui(j->ed_Percentual, QStringLiteral("0"));
    j->bt_Pesquisar->click();
    EXPECT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas.value(0).mensagem, S("Não houve divergência entre a tabela de municípios e a tabela IBGE."));
    EXPECT_TRUE(j->bt_Pesquisar->isEnabled());
}

// A failure of the update: rolled back, told, and the list kept for a retry.
TEST_F(ComparaMunicipios, FalhaMantemALista)
{
    // The trigger rejects just 962, so updates of other marked rows may already have gone through
    // when it fails; these are what the rollback must undo.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle; "
        "CREATE OR REPLACE FUNCTION TESTE_FALHA_MUN() RETURNS TRIGGER AS $$ BEGIN "
        "  IF NEW.CODIGO = '   962' THEN RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
        "CREATE TRIGGER TG_TESTE_FALHA_MUN BEFORE UPDATE ON ZV_MUN FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_MUN()"));
    j->bt_Pesquisar->click();
    ASSERT_TRUE(j->bt_Ok->isEnabled());
    j->bt_MarcarTodos->click();
    // Snapshot of the codes of the whole table, ordered so that the two texts are comparable; a
    // partial update of any row would show up.
    const QString antes = Valor("SELECT string_agg(TRIM(CODIGO) || ' ' || CODIBG, ', ' ORDER BY CODIGO) FROM ZV_MUN").toString();
    respostas = {idYes};
    EXPECT_FALSE(j->bt_OkClick());
    EXPECT_TRUE(caixas.last().mensagem.contains(QStringLiteral("falha de teste")));
    EXPECT_EQ(Valor("SELECT string_agg(TRIM(CODIGO) || ' ' || CODIBG, ', ' ORDER BY CODIGO) FROM ZV_MUN").toString(), antes);
    EXPECT_TRUE(j->bt_Ok->isEnabled());
    EXPECT_TRUE(j->Dm()->qr_MunicipiosDiferentes->Active());
    // Left in place, the trigger would make later updates of 962 in this database fail too.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle; DROP TRIGGER TG_TESTE_FALHA_MUN ON ZV_MUN"));
}

class CompararNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(CompararNoPrograma, AbrePeloMenuUtilitarios)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmComparaMunicipios, nullptr);
    // The item is found by its full menu path, so renaming the menu or the caption breaks this
    // test.
    QAction* item = principal->ItemMenu(S("Utilitários > Comparar Tabela Municípios x IBGE"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    QWidget* j = principal->LocalizaFormulario(QStringLiteral("frmcompararmunicipios"));
    // The cast gives null both for a window not found and for one of another class. It has to stop
    // the test here, since the next check dereferences the pointer.
    ASSERT_NE(qobject_cast<TfrmCompararMunicipios*>(j), nullptr) << caixas.join(" | ").toStdString();
    // Opened from the menu, the window must sit inside an MDI subwindow, unlike the parentless one
    // of the fixture above.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
}
