// The searches users run every day, each through its dialog as a person runs it (the
// dialog shown by its entry, the filters typed, "Pesquisar" pressed, the result in the grid)
// against its bare statement (the text the dialog sent, run by a forward-only QSqlQuery that
// reads every value) in the same iteration: "razao" is the dialog's time over the statement's
// and should stay at 1.5 or below (the benchmark's time is the dialog's). Before its runs each case prints the plan of its statement
// and fails when a table of more than 100,000 rows is scanned once per row of an outer part
// of the plan.
//
// With ZV_BENCH_REDE set the cases read the chain database (./scripts/bench-data) and write
// nothing there; otherwise a scratch copy of the demo database. The values searched for (a
// common word of the names, the supplier with most purchases, a recent month...) are picked
// by query from the database searched, so the same cases run on both.
//   ZV_BENCH_REDE=1 ./scripts/bench bench_rede_pesquisas [--benchmark_filter=produto]
// A summary (one line per case) is printed at the end; ZV_BENCH_MOSTRA_SQL=1 prints each
// statement before its plan.
#include "ZVBenchRede.h"
#include "ZVCGrade.h"
#include "ZVDLCCOM.h"
#include "ZVDLCDIS.h"
#include "ZVDLCFRE.h"
#include "ZVDLCGRA.h"
#include "ZVDLCINV.h"
#include "ZVDLCLOT.h"
#include "ZVDLCNOT.h"
#include "ZVDLCPAR.h"
#include "ZVDLCPED.h"
#include "ZVDLCPMR.h"
#include "ZVDLCPRO.h"
#include "ZVDLCREG.h"
#include "ZVFLCCOM.h"
#include "ZVFLCDIS.h"
#include "ZVFLCFAT.h"
#include "ZVFLCFRE.h"
#include "ZVFLCGRA.h"
#include "ZVFLCINV.h"
#include "ZVFLCLOT.h"
#include "ZVFLCNOT.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPED.h"
#include "ZVFLCPMR.h"
#include "ZVFLCPRO.h"
#include "ZVFLCREG.h"
#include "ZVFLOTPSQ.h"
#include "ZVFRCPRO.h"
#include "ZVFTZPED.h"
#include "ZVUAchaFat.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "Zvdlcrcp.h"
#include "Zvdlcref.h"
#include "Zvflcrcp.h"
#include "zvdlcord.h"
#include "zvflcord.h"
#include "zvflcref.h"
#include "zvdlcsim.h"
#include "zvflcsim.h"
#include "Zvdrcpro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

namespace {

// ------------------------------------------------------------------ the values searched

// One row of a query (its columns as texts); empty when it has none.
QStringList Linha(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    q.setForwardOnly(true);
    QStringList r;
    if (q.exec(sql) && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
    return r;
}

// The first row of the query, or `padrao` when it has none (an empty table of the demo).
QStringList Escolhe(const QString& sql, const QStringList& padrao)
{
    const QStringList r = Linha(sql);
    return r.isEmpty() ? padrao : r;
}

// A word that begins (posicao 1) or continues (2) the texts of a column, the one whose count
// comes nearest to `linhas` rows among those found in a quarter of that at least (the demo's
// odd words stay out): what a person types to find a few hundred rows. For "Contém" its first
// letter is left out, so that the text is found inside the words.
QString Palavra(const QString& tabela, const QString& coluna, int posicao, int linhas, const QString& padrao,
                bool contem = false)
{
    const QString p = Escolhe(QStringLiteral("SELECT P FROM (SELECT SPLIT_PART(%1, ' ', %2) AS P, COUNT(*) AS N FROM %3"
                                             " WHERE %1 IS NOT NULL GROUP BY 1) W WHERE LENGTH(P) >= 4 AND N >= %4"
                                             " ORDER BY ABS(N - %5), P LIMIT 1")
                                  .arg(coluna)
                                  .arg(posicao)
                                  .arg(tabela)
                                  .arg(linhas / 4)
                                  .arg(linhas),
                              {padrao})
                          .value(0);
    return contem ? p.mid(1) : p;
}

struct Amostra {
    QDate hoje, mesPassado, anoPassado;
    QString palavraProduto, trechoProduto, refBas, codEan, refPro;
    QString filForProduto, codForProduto;  // a supplier of some items (ZV_PXF)
    QString refFor;                        // a supplier's own reference (ZV_REF)
    QString filForRef, codForRef;
    QString palavraParceiro, trechoParceiro, documento;
    QString filFor, codFor;                // the supplier of most purchases
    QString serie, numero;                 // one of its notes
    QString filForPedido, codForPedido, refProPedido;
    QString filTra, codTra;                // the carrier of most freight documents
    QString refProLote, numLot, filForLote, codForLote;
    QString filForRecepcao, codForRecepcao;
    QString filialInventario, refProInventario;
    QString filCli, codCli, refProOrcamento;  // the customer of most budgets, an item budgeted
    QString filCliNota, codCliNota;           // the customer of most issued notes
    QString palavraRegistro;
    int tipoParceiroFatura = 3;               // the partner type of the branch's latest invoice due
    QDate vencimentoFatura;                   // and its due date
    QString filForFatura, codForFatura;       // the supplier of most open notes in the branch
    QString refProSimilar;                    // the grade item of most similar items
    QString palavraDistribuicao;              // the first word of a distributed item's name
};

const Amostra& Amostras()
{
    static std::unique_ptr<Amostra> a;
    if (a)
        return *a;
    a = std::make_unique<Amostra>();
    a->hoje = QDate::currentDate();
    a->mesPassado = a->hoje.addMonths(-1);
    a->anoPassado = a->hoje.addYears(-1);
    a->palavraProduto = Palavra("ZV_PRO", "DESMAT", 1, 500, "CAMISA");
    a->trechoProduto = Palavra("ZV_PRO", "DESMAT", 2, 300, "GOLA", true);
    a->refBas = Escolhe("SELECT REFBAS FROM ZV_PRO WHERE REFBAS IS NOT NULL ORDER BY FILMAT DESC, CODMAT DESC LIMIT 1",
                        {"CP100"})
                    .value(0);
    a->codEan = Escolhe("SELECT CODEAN FROM ZV_EAN ORDER BY FILMAT DESC, CODMAT DESC, CODCOR DESC, CODTAM DESC LIMIT 1",
                        {"7890000000017"})
                    .value(0);
    a->refPro = Escolhe("SELECT REFPRO FROM ZV_GRA WHERE REFPRO IS NOT NULL ORDER BY FILMAT DESC, CODMAT DESC LIMIT 1",
                        {"CP100-AZ-P"})
                    .value(0);
    // A supplier of some two thousand grade items (a few hundred products), not the chain's
    // largest.
    const QStringList pxf = Escolhe("SELECT FILFOR, CODFOR FROM ZV_PXF GROUP BY 1, 2 ORDER BY ABS(COUNT(*) - 2000), 1, 2"
                                    " LIMIT 1",
                                    {"001", "   401"});
    a->filForProduto = pxf.value(0);
    a->codForProduto = pxf.value(1);
    const QStringList ref = Escolhe("SELECT REFFOR, FILFOR, CODFOR FROM ZV_REF ORDER BY FILMAT DESC, CODMAT DESC LIMIT 1",
                                    {"X1", "001", "   401"});
    a->refFor = ref.value(0);
    a->filForRef = ref.value(1);
    a->codForRef = ref.value(2);
    a->palavraParceiro = Palavra("ZV_CLI", "ZV_BUSCA(NOMCLI)", 1, 500, "MARIA");
    a->trechoParceiro = Palavra("ZV_CLI", "ZV_BUSCA(NOMCLI)", 2, 300, "SILVA", true);
    // The first digits of the document of a partner with an address, as a person types a
    // CPF or CNPJ.
    a->documento = Escolhe("SELECT SUBSTR(CLI.NUMDOC, 1, 8) FROM ZV_CLI CLI WHERE LENGTH(CLI.NUMDOC) >= 11"
                           " AND EXISTS (SELECT 1 FROM ZV_END ENDE WHERE ENDE.FILCLI = CLI.FILCLI"
                           " AND ENDE.CODCLI = CLI.CODCLI) ORDER BY CLI.FILCLI DESC, CLI.CODCLI DESC LIMIT 1",
                           {"123"})
                       .value(0);
    const QStringList forn = Escolhe("SELECT FILFOR, CODFOR FROM ZV_COM GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1",
                                     {"001", "   401"});
    a->filFor = forn.value(0);
    a->codFor = forn.value(1);
    const QStringList nota = Escolhe(QStringLiteral("SELECT CODSER, NUMNOT FROM ZV_COM WHERE FILFOR = %1 AND CODFOR = %2"
                                                    " ORDER BY DATCMP DESC NULLS LAST LIMIT 1")
                                         .arg(QuotedStr(a->filFor), QuotedStr(a->codFor)),
                                     {"1", "1"});
    a->serie = nota.value(0);
    a->numero = nota.value(1).trimmed();
    const QStringList ped = Escolhe("SELECT FILFOR, CODFOR FROM ZV_PED GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1",
                                    {"001", "   401"});
    a->filForPedido = ped.value(0);
    a->codForPedido = ped.value(1);
    a->refProPedido = Escolhe("SELECT GRA.REFPRO FROM ZV_IPE IPE JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT"
                              " AND GRA.CODMAT = IPE.CODMAT AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM"
                              " ORDER BY IPE.CODFIL DESC, IPE.NUMPED DESC LIMIT 1",
                              {a->refPro})
                          .value(0);
    const QStringList tra = Escolhe("SELECT FILFOR, CODFOR FROM TV_FRE GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1",
                                    {"001", "   401"});
    a->filTra = tra.value(0);
    a->codTra = tra.value(1);
    const QStringList lote = Escolhe("SELECT GRA.REFPRO, LOT.NUMLOT, LOT.FILFOR, LOT.CODFOR FROM ZV_LOT LOT"
                                     " JOIN ZV_GRA GRA ON GRA.FILMAT = LOT.FILMAT AND GRA.CODMAT = LOT.CODMAT"
                                     " AND GRA.CODCOR = LOT.CODCOR AND GRA.CODTAM = LOT.CODTAM"
                                     " ORDER BY LOT.CODFIL DESC, LOT.SEQUEN DESC LIMIT 1",
                                     {a->refPro, "1", "001", "   401"});
    a->refProLote = lote.value(0);
    a->numLot = lote.value(1);
    a->filForLote = lote.value(2);
    a->codForLote = lote.value(3);
    const QStringList rcp = Escolhe("SELECT FILFOR, CODFOR FROM ZV_RCP GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1",
                                    {"001", "   401"});
    a->filForRecepcao = rcp.value(0);
    a->codForRecepcao = rcp.value(1);
    const QStringList inv = Escolhe("SELECT IIN.CODFIL, GRA.REFPRO FROM ZV_IIN IIN JOIN ZV_GRA GRA ON GRA.FILMAT = IIN.FILMAT"
                                    " AND GRA.CODMAT = IIN.CODMAT AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM"
                                    " ORDER BY IIN.CODFIL DESC, IIN.SEQUEN DESC LIMIT 1",
                                    {"001", a->refPro});
    a->filialInventario = inv.value(0);
    a->refProInventario = inv.value(1);
    const QStringList orc = Escolhe("SELECT FILCLI, CODCLI FROM ZV_ORC GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1",
                                    {"001", "     1"});
    a->filCli = orc.value(0);
    a->codCli = orc.value(1);
    a->refProOrcamento = Escolhe("SELECT GRA.REFPRO FROM ZV_IOR IOR JOIN ZV_GRA GRA ON GRA.FILMAT = IOR.FILMAT"
                                 " AND GRA.CODMAT = IOR.CODMAT AND GRA.CODCOR = IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM"
                                 " LIMIT 1",
                                 {a->refPro})
                             .value(0);
    const QStringList ven = Escolhe("SELECT FILCLI, CODCLI FROM ZV_VEN WHERE CODCLI IS NOT NULL GROUP BY 1, 2"
                                    " ORDER BY COUNT(*) DESC LIMIT 1",
                                    {"001", "     1"});
    a->filCliNota = ven.value(0);
    a->codCliNota = ven.value(1);
    a->palavraRegistro = Palavra("ZV_CLI", "ZV_BUSCA(NOMCLI)", 1, 100, "MARIA");
    // The payables search looks in the session's branch.
    const QStringList fat = Escolhe(QStringLiteral("SELECT COALESCE(COM.TIPPAR, 'F'), TO_CHAR(PAG.DATVEN, 'YYYY-MM-DD')"
                                                   " FROM ZV_COM COM JOIN ZV_PAG PAG ON PAG.CODFIL = COM.CODFIL"
                                                   " AND PAG.SEQUEN = COM.SEQUEN WHERE COM.CODFIL = %1"
                                                   " AND COM.TIPNOT = 'F' AND COM.SEQFAT IS NULL AND PAG.DATVEN IS NOT NULL"
                                                   " ORDER BY PAG.DATVEN DESC LIMIT 1")
                                        .arg(QuotedStr(FilialAtual)),
                                    {"F", a->hoje.toString(Qt::ISODate)});
    a->tipoParceiroFatura = fat.value(0) == QLatin1String("T") ? 4 : 3;
    a->vencimentoFatura = QDate::fromString(fat.value(1), Qt::ISODate);
    const QStringList fatFor = Escolhe(QStringLiteral("SELECT FILFOR, CODFOR FROM ZV_COM WHERE CODFIL = %1"
                                                      " AND TIPNOT IN ('N', 'F') AND FLGEST = 'A' AND SEQFAT IS NULL"
                                                      " AND (TIPPAR IS NULL OR TIPPAR = 'F')"
                                                      " GROUP BY 1, 2 ORDER BY COUNT(*) DESC, 1, 2 LIMIT 1")
                                           .arg(QuotedStr(FilialAtual)),
                                       {a->filFor, a->codFor});
    a->filForFatura = fatFor.value(0);
    a->codForFatura = fatFor.value(1);
    a->refProSimilar = Escolhe("SELECT GRA.REFPRO FROM ZV_SIM SIM JOIN ZV_GRA GRA ON GRA.FILMAT = SIM.FILMAT"
                               " AND GRA.CODMAT = SIM.CODMAT AND GRA.CODCOR = SIM.CODCOR AND GRA.CODTAM = SIM.CODTAM"
                               " GROUP BY 1 ORDER BY COUNT(*) DESC, 1 LIMIT 1",
                               {a->refPro})
                           .value(0);
    a->palavraDistribuicao = Escolhe("SELECT SPLIT_PART(PRO.DESMAT, ' ', 1) FROM ZV_IDI IDI JOIN ZV_PRO PRO"
                                     " ON PRO.FILMAT = IDI.FILMAT AND PRO.CODMAT = IDI.CODMAT"
                                     " ORDER BY IDI.CODFIL DESC, IDI.SEQUEN DESC, IDI.NUMITE LIMIT 1",
                                     {a->palavraProduto})
                                 .value(0);
    return *a;
}

// ------------------------------------------------------------------ filling the dialogs

void Texto(QLineEdit* e, const QString& t) { e->setText(t); }

// Chooses the combo's item of that code (its data, else its text); an item is added when
// the list has none (a branch of the chain that the demo's domain lacks).
void Codigo(QComboBox* c, const QString& codigo)
{
    int i = c->findData(codigo);
    if (i < 0)
        i = c->findText(codigo);
    if (i < 0) {
        c->addItem(codigo, codigo);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

void Periodo(QDateEdit* inicial, QDateEdit* final, const QDate& de, const QDate& ate)
{
    TfrmAchaBase::DefineDataDe(inicial, de);
    TfrmAchaBase::DefineDataDe(final, ate);
}

// ------------------------------------------------------------------ measuring

struct Resultado {
    std::string nome;
    double janela = 0, comando = 0;
    int linhas = 0;
    QStringList falhas;
};
std::vector<Resultado>& Resultados()
{
    static std::vector<Resultado> r;
    return r;
}

// The bare statement: every row and value read forward only; the rows.
int ExecutaComando(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::runtime_error(("comando recusado: " + q.lastError().text()).toStdString());
    const int colunas = q.record().count();
    int linhas = 0;
    qint64 soma = 0;
    while (q.next()) {
        ++linhas;
        for (int i = 0; i < colunas; ++i)
            soma += q.value(i).toString().size();
    }
    benchmark::DoNotOptimize(soma);
    return linhas;
}

// Runs `pesquisa` (the search as the window runs it; the queries whose statements it ran,
// in their order) and the same statements bare, timed apart, once per iteration.
void Mede(benchmark::State& state, const std::string& nome, const std::function<QList<TZQuery*>()>& pesquisa)
{
    const QList<TZQuery*> consultas = pesquisa();
    QStringList comandos;
    for (TZQuery* q : consultas)
        comandos << q->TextoExecutado();
    Resultado r;
    r.nome = nome;
    // The benchmark library calls a case more than once (to choose its iterations): the plan
    // is printed and checked at the first call.
    static std::map<std::string, QStringList> planos;
    if (!planos.count(nome)) {
        QStringList& falhas = planos[nome];
        if (qEnvironmentVariableIsSet("ZV_BENCH_MOSTRA_SQL"))
            for (const QString& c : comandos)
                std::fprintf(stderr, "statement of %s:\n%s\n", nome.c_str(), qPrintable(c));
        for (int i = 0; i < comandos.size(); ++i)
            falhas << ConferePlano(QString::fromStdString(nome) + (i ? QStringLiteral(" #%1").arg(i + 1) : QString()),
                                   comandos[i]);
    }
    r.falhas = planos[nome];
    qint64 janela = 0, comando = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int linhas = 0;
        for (const QString& c : comandos)
            linhas += ExecutaComando(c);
        comando += t.nsecsElapsed();
        r.linhas = linhas;
        t.restart();
        for (TZQuery* q : pesquisa())
            benchmark::DoNotOptimize(q->Active() ? q->RecordCount() : 0);
        const qint64 esta = t.nsecsElapsed();
        janela += esta;
        state.SetIterationTime(double(esta) / 1e9);
    }
    const double n = double(state.iterations());
    r.janela = double(janela) / 1e6 / n;
    r.comando = double(comando) / 1e6 / n;
    state.counters["janela_ms"] = r.janela;
    state.counters["comando_ms"] = r.comando;
    state.counters["razao"] = comando > 0 ? double(janela) / double(comando) : 0.0;
    state.counters["linhas"] = r.linhas;
    if (!r.falhas.isEmpty())
        state.SkipWithError(qPrintable(r.falhas.join(QStringLiteral("; "))));
    // The last call of a case is the one its figures come from.
    if (!Resultados().empty() && Resultados().back().nome == nome)
        Resultados().back() = r;
    else
        Resultados().push_back(r);
}

// A search through its dialog: `abre` calls the entry that shows it; once shown, the
// filters are typed and "Pesquisar" is pressed, and the dialog is closed after the runs.
// Any other search dialog opened meanwhile is cancelled. `detalhes` names the queries the
// dialog opens for the row it makes current (the detail grid under the result): the dialog
// needs them to answer, so their statements run bare too.
void MedeDialogo(benchmark::State& state, const std::string& nome, const std::function<void()>& abre,
                 const std::function<void(TfrmAchaBase&)>& filtros,
                 const std::function<QList<TZQuery*>(TfrmAchaBase&)>& detalhes)
{
    bool medido = false;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        if (!medido) {
            medido = true;
            filtros(d);
            Mede(state, nome, [&d, &detalhes] {
                d.btPesquisarClick();
                QList<TZQuery*> consultas{d.Consulta()};
                if (detalhes)
                    consultas += detalhes(d);
                return consultas;
            });
        }
        d.reject();
    });
    abre();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    if (!medido)
        state.SkipWithError("o diálogo não abriu");
}

struct Caso {
    std::string nome;
    std::function<void(benchmark::State&, const std::string&)> executa;
};

template <typename Dialogo>
Caso Pesquisa(std::string nome, std::function<void(Dialogo&)> abre, std::function<void(Dialogo&, const Amostra&)> filtros,
              Dialogo* (*cria)(), std::function<QList<TZQuery*>(Dialogo&)> detalhes = nullptr)
{
    return {nome, [abre, filtros, cria, detalhes](benchmark::State& state, const std::string& n) {
                // A dialog of its own and no remembered filters: nothing of the case before
                // (its ticks, its texts) filters this one.
                const QByteArray antes = qgetenv("TMPDIR");
                {
                    QTemporaryDir pasta;
                    qputenv("TMPDIR", pasta.path().toLocal8Bit());
                    std::unique_ptr<Dialogo> d(cria());
                    std::function<QList<TZQuery*>(TfrmAchaBase&)> detalhe;
                    if (detalhes)
                        detalhe = [&](TfrmAchaBase& b) { return detalhes(static_cast<Dialogo&>(b)); };
                    MedeDialogo(state, n, [&] { abre(*d); },
                                [&](TfrmAchaBase& b) { filtros(static_cast<Dialogo&>(b), Amostras()); }, detalhe);
                }
                qputenv("TMPDIR", antes);
            }};
}

// ------------------------------------------------------------------ the cases

void AbreProduto(TfrmAchaPro& d)
{
    QString fil, cod;
    d.LocalizaProduto(fil, cod);
}
void AbreGrade(TfrmAchaGra& d)
{
    QString ref;
    d.LocalizaGrade(ref);
}
void AbreParceiro(TfrmAchaPar& d)
{
    QString fil, cod;
    d.LocalizaParceiro(fil, cod);
}
void AbreFornecedor(TfrmAchaPar& d)
{
    QString fil, cod;
    d.LocalizaFornecedor(fil, cod);
}
void AbreCompra(TfrmAchaCom& d)
{
    QString fil, seq;
    d.LocalizaCompra(fil, seq);
}
void AbrePedido(TfrmAchaPed& d)
{
    QString fil, num;
    d.LocalizaPedido(fil, num, false);
}
void AbreFrete(TfrmAchaFre& d)
{
    QString fil, seq;
    d.LocalizaFrete(fil, seq);
}
void AbreLote(TfrmAchaLot& d)
{
    QString codfil, filfor, codfor, refpro, numlot;
    d.LocalizaLote(codfil, filfor, codfor, refpro, numlot);
}
void AbreRecepcao(TfrmAchaRecProduto& d)
{
    QString fil, seq;
    d.LocalizaRecepcao(fil, seq);
}
void AbreInventario(TfrmAchaInv& d)
{
    QString fil, seq;
    d.LocalizaInventario(fil, seq);
}
void AbreNota(TfrmLocalizaNF& d)
{
    QString fil, ser, ecf, num;
    int cnt = 0;
    d.LocalizaNotaFiscal(fil, ser, ecf, num, cnt);
}
void AbreOrcamento(TfrmAchaOrd& d) { d.Mostra(); }

// The detail grids the dialogs fill for the current row.
QList<TZQuery*> ComprasDoFrete(TfrmAchaFre& d) { return {d.dm->Compra}; }
QList<TZQuery*> SaldoDoLote(TfrmAchaLot& d) { return {d.dm->qr_SaldoLote}; }
QList<TZQuery*> ItensDoOrcamento(TfrmAchaOrd& d) { return {d.dm->qr_Item}; }
void AbreRegistro(TfrmAchaRegistro& d) { d.Exibe(); }
// The payables search as the invoice register's "Busca" opens it: the register's invoices, of
// its partner type, in the session's branch.
void AbreFaturas(TfrmAchaFat& d)
{
    static TAchaFat p;
    p.Limpa();
    p.TipoParceiro = Amostras().tipoParceiroFatura;
    p.CodFil = FilialAtual;
    p.Situacao = 0;
    p.Origem = QStringLiteral("FAT");
    d.AbrePesquisa(&p);
}
// As the register's "Inclui" opens it for the invoice's supplier: its open notes that no
// payment holds yet, the supplier and the states locked.
void AbreNotasFatura(TfrmAchaFat& d)
{
    static TAchaFat p;
    p.Limpa();
    p.CodFil = FilialAtual;
    p.FilFor = Amostras().filForFatura;
    p.CodFor = Amostras().codForFatura;
    p.TipoParceiro = 3;
    p.Estados = 1;
    p.TipNot = QStringLiteral("NF");
    p.Bloqueios = 7;
    p.FiltroExtra = QStringLiteral("AND PES.SEQPAG IS NULL");
    p.Situacao = 0;
    p.Origem = QStringLiteral("COM");
    d.PesquisaFatura(&p);
}
// "Similares" pressed on the row found: the list dialog opens (and is closed).
QList<TZQuery*> SimilaresDaGrade(TfrmAchaGra& d)
{
    d.btSimilarClick();
    return {CriaFrmAchaSimilar()->dm->Similares};
}
// The balance and lot panels, once shown, follow the current row: those of its queries that
// hold something for it (an item without lots opens no lot balance).
QList<TZQuery*> SaldoELotesDaGrade(TfrmAchaGra& d)
{
    QList<TZQuery*> r;
    for (TZQuery* q : {d.dm->qr_SaldoEstoque, d.freLotes1->qr_Lote, d.freLotes1->qr_SaldoLote})
        if (q->Active())
            r << q;
    return r;
}

// The windows that are not search dialogs of the frame: shown, the filters typed, the search
// pressed, then closed.
Caso Distribuicao(std::string nome, std::function<void(TfrmBuscaDistribuicaoEstoque&, const Amostra&)> filtros)
{
    return {nome, [filtros](benchmark::State& state, const std::string& n) {
                TfrmBuscaDistribuicaoEstoque d;
                d.show();
                filtros(d, Amostras());
                Mede(state, n, [&d] {
                    d.bt_pesqClick();
                    return QList<TZQuery*>{d.Dm()->qrPesquisa};
                });
                d.reject();
            }};
}
// The receipt's "Pedidos" for the receipt's supplier (the receipt window open on no receipt).
Caso PedidosRecepcao(std::string nome, std::function<void(TfrmBuscaPedidos&)> filtros)
{
    return {nome, [filtros](benchmark::State& state, const std::string& n) {
                const QByteArray antes = qgetenv("TMPDIR");
                {
                    QTemporaryDir pasta;
                    qputenv("TMPDIR", pasta.path().toLocal8Bit());
                    std::unique_ptr<TfrmRecProduto> recepcao(new TfrmRecProduto);
                    bool medido = false;
                    TfrmBuscaPedidos::DefineRoteiro([&](TfrmBuscaPedidos& f) {
                        medido = true;
                        filtros(f);
                        Mede(state, n, [&f, &recepcao] {
                            f.sbtnPesquisaClick();
                            return QList<TZQuery*>{recepcao->Dm()->qrDin_BuscaPedidos};
                        });
                    });
                    CriaFrmBuscaPedidos()->AbreForm(Amostras().codForPedido, Amostras().filForPedido, recepcao.get());
                    TfrmBuscaPedidos::DefineRoteiro(nullptr);
                    if (!medido)
                        state.SkipWithError("a janela não abriu");
                }
                qputenv("TMPDIR", antes);
            }};
}

std::vector<Caso> Casos()
{
    std::vector<Caso> c;
    // Products (TfrmAchaPro).
    c.push_back(Pesquisa<TfrmAchaPro>("produto_nome_inicia", AbreProduto,
                                      [](TfrmAchaPro& d, const Amostra& a) { Texto(d.edNomeInicia, a.palavraProduto); },
                                      CriaFrmAchaPro));
    c.push_back(Pesquisa<TfrmAchaPro>("produto_nome_contem", AbreProduto,
                                      [](TfrmAchaPro& d, const Amostra& a) { Texto(d.edNomeContem, a.trechoProduto); },
                                      CriaFrmAchaPro));
    c.push_back(Pesquisa<TfrmAchaPro>("produto_codigo", AbreProduto,
                                      [](TfrmAchaPro& d, const Amostra& a) {
                                          d.ckREFBAS->setChecked(true);
                                          Texto(d.edREFBAS, a.refBas);
                                      },
                                      CriaFrmAchaPro));
    c.push_back(Pesquisa<TfrmAchaPro>("produto_ean", AbreProduto,
                                      [](TfrmAchaPro& d, const Amostra& a) {
                                          d.ckREFEAN->setChecked(true);
                                          Texto(d.edRefEan, a.codEan);
                                      },
                                      CriaFrmAchaPro));
    c.push_back(Pesquisa<TfrmAchaPro>("produto_fornecedor", AbreProduto,
                                      [](TfrmAchaPro& d, const Amostra& a) {
                                          d.ckFornecedor->setChecked(true);
                                          Codigo(d.cbFilFor, a.filForProduto);
                                          Texto(d.edCodFor, a.codForProduto);
                                      },
                                      CriaFrmAchaPro));
    // Grade items (TfrmAchaGra).
    c.push_back(Pesquisa<TfrmAchaGra>("grade_nome_inicia", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) { Texto(d.edGradeInicia, a.palavraProduto); },
                                      CriaFrmAchaGra));
    c.push_back(Pesquisa<TfrmAchaGra>("grade_nome_contem", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) { Texto(d.edGradeCom, a.trechoProduto); },
                                      CriaFrmAchaGra));
    c.push_back(Pesquisa<TfrmAchaGra>("grade_referencia", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.CheckBoxRef->setChecked(true);
                                          Texto(d.edReferencia, a.refPro);
                                      },
                                      CriaFrmAchaGra));
    c.push_back(Pesquisa<TfrmAchaGra>("grade_ean", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.ckREFEAN->setChecked(true);
                                          Texto(d.edREFEAN, a.codEan);
                                      },
                                      CriaFrmAchaGra));
    c.push_back(Pesquisa<TfrmAchaGra>("grade_fornecedor", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.ckFornecedor->setChecked(true);
                                          Codigo(d.edFilFor, a.filForProduto);
                                          Texto(d.edCodFor, a.codForProduto);
                                      },
                                      CriaFrmAchaGra));
    c.push_back(Pesquisa<TfrmAchaGra>("grade_referencia_fornecedor", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.ckREFFOR->setChecked(true);
                                          Texto(d.edREFFOR, a.refFor);
                                      },
                                      CriaFrmAchaGra));
    // Partners (TfrmAchaPar): any partner, and suppliers.
    c.push_back(Pesquisa<TfrmAchaPar>("parceiro_nome_inicia", AbreParceiro,
                                      [](TfrmAchaPar& d, const Amostra& a) { Texto(d.edNomeInicia, a.palavraParceiro); },
                                      CriaFrmAchaPar));
    c.push_back(Pesquisa<TfrmAchaPar>("parceiro_nome_contem", AbreParceiro,
                                      [](TfrmAchaPar& d, const Amostra& a) { Texto(d.edNomeContem, a.trechoParceiro); },
                                      CriaFrmAchaPar));
    c.push_back(Pesquisa<TfrmAchaPar>("parceiro_documento", AbreParceiro,
                                      [](TfrmAchaPar& d, const Amostra& a) { Texto(d.edDocPar, a.documento); },
                                      CriaFrmAchaPar));
    c.push_back(Pesquisa<TfrmAchaPar>("fornecedor_nome_inicia", AbreFornecedor,
                                      [](TfrmAchaPar& d, const Amostra& a) { Texto(d.edNomeInicia, a.palavraParceiro); },
                                      CriaFrmAchaPar));
    // Purchases (TfrmAchaCom): the supplier of most purchases over a year, a month of every
    // supplier, one note by its number.
    c.push_back(Pesquisa<TfrmAchaCom>("compra_fornecedor", AbreCompra,
                                      [](TfrmAchaCom& d, const Amostra& a) {
                                          d.CheckBoxFor->setChecked(true);
                                          Codigo(d.edForFil, a.filFor);
                                          Texto(d.ComboDlgFor, a.codFor);
                                          Periodo(d.edInicial, d.edFinal, a.anoPassado, a.hoje);
                                      },
                                      CriaFrmAchaCom));
    c.push_back(Pesquisa<TfrmAchaCom>("compra_periodo", AbreCompra,
                                      [](TfrmAchaCom& d, const Amostra& a) {
                                          Periodo(d.edInicial, d.edFinal, a.mesPassado, a.hoje);
                                      },
                                      CriaFrmAchaCom));
    c.push_back(Pesquisa<TfrmAchaCom>("compra_nota", AbreCompra,
                                      [](TfrmAchaCom& d, const Amostra& a) {
                                          d.CheckBoxFor->setChecked(true);
                                          Codigo(d.edForFil, a.filFor);
                                          Texto(d.ComboDlgFor, a.codFor);
                                          d.ckDocumento->setChecked(true);
                                          Texto(d.edNroSerie, a.serie);
                                          Texto(d.edNroNota, a.numero);
                                      },
                                      CriaFrmAchaCom));
    // Purchase orders (TfrmAchaPed).
    c.push_back(Pesquisa<TfrmAchaPed>("pedido_fornecedor", AbrePedido,
                                      [](TfrmAchaPed& d, const Amostra& a) {
                                          d.CheckBoxFor->setChecked(true);
                                          Codigo(d.edForFil, a.filForPedido);
                                          Texto(d.ComboDlgFor, a.codForPedido);
                                          Periodo(d.edInicial, d.edFinal, a.anoPassado, a.hoje);
                                      },
                                      CriaFrmAchaPed));
    c.push_back(Pesquisa<TfrmAchaPed>("pedido_periodo", AbrePedido,
                                      [](TfrmAchaPed& d, const Amostra& a) {
                                          Periodo(d.edInicial, d.edFinal, a.mesPassado, a.hoje);
                                      },
                                      CriaFrmAchaPed));
    c.push_back(Pesquisa<TfrmAchaPed>("pedido_produto", AbrePedido,
                                      [](TfrmAchaPed& d, const Amostra& a) {
                                          d.cbProduto->setChecked(true);
                                          Texto(d.edRefPro, a.refProPedido);
                                          Periodo(d.edInicial, d.edFinal, a.hoje.addYears(-5), a.hoje);
                                      },
                                      CriaFrmAchaPed));
    // Freight documents (TfrmAchaFre).
    c.push_back(Pesquisa<TfrmAchaFre>("frete_transportadora", AbreFrete,
                                      [](TfrmAchaFre& d, const Amostra& a) {
                                          d.CheckBoxFor->setChecked(true);
                                          Codigo(d.edForFil, a.filTra);
                                          Texto(d.ComboDlgFor, a.codTra);
                                          Periodo(d.edInicial, d.edFinal, a.anoPassado, a.hoje);
                                      },
                                      CriaFrmAchaFre, ComprasDoFrete));
    c.push_back(Pesquisa<TfrmAchaFre>("frete_periodo", AbreFrete,
                                      [](TfrmAchaFre& d, const Amostra& a) {
                                          Periodo(d.edInicial, d.edFinal, a.mesPassado, a.hoje);
                                      },
                                      CriaFrmAchaFre, ComprasDoFrete));
    // Lots (TfrmAchaLot).
    c.push_back(Pesquisa<TfrmAchaLot>("lote_produto", AbreLote,
                                      [](TfrmAchaLot& d, const Amostra& a) {
                                          d.ckRefPro->setChecked(true);
                                          Texto(d.cdRefPro, a.refProLote);
                                      },
                                      CriaFrmAchaLot, SaldoDoLote));
    c.push_back(Pesquisa<TfrmAchaLot>("lote_fornecedor", AbreLote,
                                      [](TfrmAchaLot& d, const Amostra& a) {
                                          d.ckFornecedor->setChecked(true);
                                          Codigo(d.cbFilFor, a.filForLote);
                                          Texto(d.cdCodFor, a.codForLote);
                                      },
                                      CriaFrmAchaLot, SaldoDoLote));
    c.push_back(Pesquisa<TfrmAchaLot>("lote_numero", AbreLote,
                                      [](TfrmAchaLot& d, const Amostra& a) {
                                          d.ckLote->setChecked(true);
                                          Texto(d.edNumLot, a.numLot);
                                      },
                                      CriaFrmAchaLot, SaldoDoLote));
    // Goods receptions (TfrmAchaRecProduto).
    c.push_back(Pesquisa<TfrmAchaRecProduto>("recepcao_periodo", AbreRecepcao,
                                             [](TfrmAchaRecProduto& d, const Amostra& a) {
                                                 Periodo(d.edInicial, d.edFinal, a.mesPassado, a.hoje);
                                             },
                                             CriaFrmAchaRecProduto));
    c.push_back(Pesquisa<TfrmAchaRecProduto>("recepcao_fornecedor", AbreRecepcao,
                                             [](TfrmAchaRecProduto& d, const Amostra& a) {
                                                 d.CheckBoxFor->setChecked(true);
                                                 Codigo(d.edForFil, a.filForRecepcao);
                                                 Texto(d.ComboDlgFor, a.codForRecepcao);
                                                 Periodo(d.edInicial, d.edFinal, a.anoPassado, a.hoje);
                                             },
                                             CriaFrmAchaRecProduto));
    // Inventories (TfrmAchaInv): a branch's, and those that count an item.
    c.push_back(Pesquisa<TfrmAchaInv>("inventario_filial", AbreInventario,
                                      [](TfrmAchaInv& d, const Amostra& a) {
                                          d.CheckBoxFilial->setChecked(true);
                                          Codigo(d.edPesquisa, a.filialInventario);
                                      },
                                      CriaFrmAchaInv));
    c.push_back(Pesquisa<TfrmAchaInv>("inventario_item", AbreInventario,
                                      [](TfrmAchaInv& d, const Amostra& a) {
                                          d.CheckBoxitem->setChecked(true);
                                          Texto(d.DBREFPRO, a.refProInventario);
                                      },
                                      CriaFrmAchaInv));
    // Issued notes (TfrmLocalizaNF).
    c.push_back(Pesquisa<TfrmLocalizaNF>("nota_periodo", AbreNota,
                                         [](TfrmLocalizaNF& d, const Amostra& a) {
                                             d.ch_Periodo->setChecked(true);
                                             Periodo(d.dt_PerIni, d.dt_PerFim, a.hoje.addDays(-7), a.hoje);
                                         },
                                         CriaFrmLocalizaNF));
    c.push_back(Pesquisa<TfrmLocalizaNF>("nota_cliente", AbreNota,
                                         [](TfrmLocalizaNF& d, const Amostra& a) {
                                             d.ch_Cliente->setChecked(true);
                                             Codigo(d.cb_FilCli, a.filCliNota);
                                             Texto(d.cd_CodCli, a.codCliNota);
                                         },
                                         CriaFrmLocalizaNF));
    // Budgets (TfrmAchaOrd).
    c.push_back(Pesquisa<TfrmAchaOrd>("orcamento_periodo", AbreOrcamento,
                                      [](TfrmAchaOrd& d, const Amostra& a) {
                                          Periodo(d.dtde, d.dtate, a.hoje.addDays(-7), a.hoje);
                                      },
                                      CriaFrmAchaOrd, ItensDoOrcamento));
    c.push_back(Pesquisa<TfrmAchaOrd>("orcamento_cliente", AbreOrcamento,
                                      [](TfrmAchaOrd& d, const Amostra& a) {
                                          d.chCliente->setChecked(true);
                                          Codigo(d.cbfilcli, a.filCli);
                                          Texto(d.cdcliente, a.codCli);
                                      },
                                      CriaFrmAchaOrd, ItensDoOrcamento));
    c.push_back(Pesquisa<TfrmAchaOrd>("orcamento_produto", AbreOrcamento,
                                      [](TfrmAchaOrd& d, const Amostra& a) {
                                          d.chProduto->setChecked(true);
                                          Texto(d.cdproduto, a.refProOrcamento);
                                          Periodo(d.dtde, d.dtate, a.anoPassado, a.hoje);
                                      },
                                      CriaFrmAchaOrd, ItensDoOrcamento));
    // Registrations (TfrmAchaRegistro).
    c.push_back(Pesquisa<TfrmAchaRegistro>("registro_nome_inicia", AbreRegistro,
                                           [](TfrmAchaRegistro& d, const Amostra& a) {
                                               Texto(d.edNomeInicia, a.palavraRegistro);
                                           },
                                           CriaFrmAchaRegistro));

    // Payables (TfrmAchaFat): the register's invoices due over a month, a supplier's open notes.
    c.push_back(Pesquisa<TfrmAchaFat>("fatura_vencimento", AbreFaturas,
                                      [](TfrmAchaFat& d, const Amostra& a) {
                                          d.CheckBoxAbe->setChecked(true);
                                          d.chkVencimento->setChecked(true);
                                          Periodo(d.edIniVEN, d.edFinVEN, a.vencimentoFatura.addMonths(-1),
                                                  a.vencimentoFatura);
                                      },
                                      CriaFrmAchaFat));
    c.push_back(Pesquisa<TfrmAchaFat>("fatura_fornecedor", AbreNotasFatura,
                                      [](TfrmAchaFat& d, const Amostra& a) { Codigo(d.edFilFor, a.filForFatura); },
                                      CriaFrmAchaFat));
    // The similar items of a grade item (TFrmAchaSimilar, from the grade-item search).
    c.push_back(Pesquisa<TfrmAchaGra>("grade_similares", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.CheckBoxRef->setChecked(true);
                                          Texto(d.edReferencia, a.refProSimilar);
                                      },
                                      CriaFrmAchaGra, SimilaresDaGrade));
    // Stock distributions (TfrmBuscaDistribuicaoEstoque) by a word of their items' names.
    c.push_back(Distribuicao("distribuicao_nome_inicia", [](TfrmBuscaDistribuicaoEstoque& d, const Amostra& a) {
        Texto(d.ed_inicia, a.palavraDistribuicao);
    }));
    // The receipt's orders window (TfrmBuscaPedidos): every order of the supplier of most
    // orders, the open ones too.
    c.push_back(PedidosRecepcao("recepcao_pedidos_todos", [](TfrmBuscaPedidos& f) {
        f.CheckBoxTodos->setChecked(true);
        f.cbAutoriza->setChecked(false);
    }));
    // The grade-item search with its balance and lot panels shown: a search, "Saldo" and
    // "Lote" pressed, then each search fills them for the row it makes current.
    c.push_back(Pesquisa<TfrmAchaGra>("grade_saldo_lotes", AbreGrade,
                                      [](TfrmAchaGra& d, const Amostra& a) {
                                          d.CheckBoxRef->setChecked(true);
                                          Texto(d.edReferencia, a.refProLote);
                                          d.btPesquisarClick();
                                          d.bt_MostraSaldoClick();
                                          d.bt_MostraLoteClick();
                                      },
                                      CriaFrmAchaGra, SaldoELotesDaGrade));

    // Codes typed in a register's field, answered without the dialog: a grade reference that
    // may also be a basic reference or a bar code, and the reference search's code.
    c.push_back({"grade_codigo_digitado", [](benchmark::State& state, const std::string& n) {
                     CriaFrmAchaGra();
                     Mede(state, n, [] {
                         frmAchaGra->ExisteGrade(Amostras().codEan, QString(), true);
                         return QList<TZQuery*>{dmAchaGra->qrBuscas};
                     });
                 }});
    c.push_back({"referencia_codigo_digitado", [](benchmark::State& state, const std::string& n) {
                     CriaFrmAchaRef();
                     Mede(state, n, [] {
                         QString codigo = Amostras().refBas;
                         frmAchaRef->LocalizaReferencia(codigo, QString(), QString(), QString());
                         return QList<TZQuery*>{dmBuscaProdRef->qr_Produto, dmAchaRef->qrDin_Busca};
                     });
                 }});
    return c;
}

std::unique_ptr<QTemporaryDir> g_pasta;

void Prepara()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    ConectaBancoRede();
    // The local INI of the dialogs' remembered filters goes to a folder of this run.
    g_pasta = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", g_pasta->path().toLocal8Bit());
    ApelidoUsuario = QStringLiteral("BENCH");
    FilialAtual = QStringLiteral("001");
    FilialUsuario = QStringLiteral("001");
    CodigoUsuario = QStringLiteral("1");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    // A slow search is confirmed, an empty result acknowledged.
    DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idYes) : int(idOK); });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    Amostras();
}

void Resumo()
{
    if (Resultados().empty())
        return;
    std::fprintf(stderr, "\n%-32s %10s %10s %7s %8s  %s\n", "caso", "janela_ms", "comando_ms", "razao", "linhas", "plano");
    for (const Resultado& r : Resultados())
        std::fprintf(stderr, "%-32s %10.2f %10.2f %7.2f %8d  %s\n", r.nome.c_str(), r.janela, r.comando,
                     r.comando > 0 ? r.janela / r.comando : 0.0, r.linhas,
                     r.falhas.isEmpty() ? "ok" : qPrintable(r.falhas.join(QStringLiteral("; "))));
}

} // namespace

int main(int argc, char** argv)
{
    for (const Caso& c : Casos()) {
        auto executa = c.executa;
        const std::string nome = c.nome;
        auto* b = benchmark::RegisterBenchmark(nome.c_str(),
                                     [executa, nome](benchmark::State& state) {
                                         Prepara();
                                         executa(state, nome);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        // Runs by hand take as many iterations as half a second of the dialog's time asks.
        if (BenchFumaca())
            b->Iterations(1);
    }
    return ExecutaBench(argc, argv, [] {
        Resumo();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        for (QObject* o : std::initializer_list<QObject*>{
                 frmAchaPro, frmAchaGra, frmAchaPar, frmAchaCom, frmAchaPed, frmAchaFre, frmAchaLot, frmAchaRecProduto,
                 frmAchaInv, frmLocalizaNF, frmAchaOrd, frmAchaRegistro, frmAchaRef, FrmBuscaProdRef, FrmAchaSimilar,
                 frmBuscaPedidos})
            delete o;
        g_pasta.reset();
    });
}
