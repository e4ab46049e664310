// The writing half of the purchase register's save: one transaction on the register's
// database ("Geral") that writes the purchase and everything that hangs on it, then the
// commit and what follows it. The steps keep their order and are named after what they do;
// the checks that precede them live in ZVFCDCOMValida.cpp.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVUBaixaPedidosCompra.h"
#include "ZVUAutorizacao.h"
#include "ZVUConcorrencia.h"
#include "ZVUCustoCompra.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegrasItemApoio.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUValidaCompra.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>

using namespace RegrasItemApoio;

namespace {
const QString LFCR = QStringLiteral("\n\r");
const QString CRLF = QStringLiteral("\r\n");

QString Aviso() { return QStringLiteral("Aviso"); }

// One line of the list of items without an order.
QString LinhaItemSemPedido(const QString& numite, const QString& refpro)
{
    return QStringLiteral("- Item: ") + numite + QStringLiteral(" Ref: ") + refpro.trimmed();
}

// While the save runs, a failed apply raises to the save (which says why) instead of
// showing the program's database-error dialog as well.
class ErrosParaGravacao {
public:
    explicit ErrosParaGravacao(const QList<TZQuery*>& ds)
    {
        for (TZQuery* q : ds)
            if (q) {
                m_anteriores << qMakePair(q, q->OnErrorAtualizacao);
                q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
            }
    }
    ~ErrosParaGravacao()
    {
        for (auto& [q, f] : m_anteriores)
            q->OnErrorAtualizacao = f;
    }

private:
    QList<QPair<TZQuery*, std::function<void(TZQuery&, const Exception&)>>> m_anteriores;
};

struct Controles {
    TZQuery* q;
    explicit Controles(TZQuery* d) : q(d) { q->DisableControls(); }
    ~Controles() { q->EnableControls(); }
};

void Posta(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        q->Post();
}

bool Aberto(TZQuery* q) { return q && q->Active(); }

// The signatures a save advances on screen (the header's, the instalments'), as they were
// before it: a save that writes nothing puts them back, so that the entry kept on screen
// and saved again is one step on from what is stored, not two.
class AssinaturasNaTela {
public:
    explicit AssinaturasNaTela(const QList<TZQuery*>& ds)
    {
        for (TZQuery* q : ds) {
            if (!Aberto(q) || q->IsEmpty() || !q->FindField(N("SIGNAT")))
                continue;
            QVector<QVariant> v;
            if (q->State() == TZDataSetState::dsBrowse) {
                const int k = q->IndiceCampo(N("SIGNAT"));
                for (int i = 0; i < q->RecordCount(); ++i)
                    v << q->ValorLinha(i, k);
            } else if (q->RecordCount() <= 1) {
                v << q->FieldByName(N("SIGNAT")).AsVariant();
            } else {
                continue;
            }
            m_antes << qMakePair(q, v);
        }
    }
    void Restaura()
    {
        for (auto& [q, v] : m_antes) {
            if (!Aberto(q) || q->RecordCount() != v.size())
                continue;
            const int atual = q->RecNo();
            const Controles ctl(q);
            for (int i = 0; i < v.size(); ++i) {
                if (v.size() > 1 || q->State() == TZDataSetState::dsBrowse)
                    q->SetRecNo(i + 1);
                TZField& f = q->FieldByName(N("SIGNAT"));
                if (f.AsVariant() == v[i] || (f.IsNull() && v[i].isNull()))
                    continue;
                Edita(q);
                f.SetValue(v[i]);
                Posta(q);
            }
            if (atual > 0 && v.size() > 1)
                q->SetRecNo(atual);
        }
    }

private:
    QList<QPair<TZQuery*, QVector<QVariant>>> m_antes;
};
} // namespace

// The grade items of the purchase and their balances in its branch, locked first and in key
// order: the rows the save shares with other saves of the same products (the supplier's
// rows, the items' purchase data, the balances and daily summaries the postings move) are
// then written by one save at a time, whatever the order of the items in each.
void TfrmRegCompras::TravaItensCompra()
{
    TdmRegCompras* dm = Dm();
    TZQuery* itens = dm->qr_Produto;
    if (!Aberto(itens))
        return;
    const QString codfil = Txt(dm->qrDin_Compra, "CODFIL");
    QList<QVariantList> grade, saldos;
    // Removed items too: their postings are taken back.
    const TTiposRegistro todos(*itens, rtUnmodified | rtModified | rtInserted | rtDeleted);
    // A changed item takes its posting back from the balance it was on: the stored values
    // are locked as well as the new ones.
    const auto acrescenta = [&](bool guardado) {
        const auto valor = [&](const TZField& f) { return guardado ? f.OldValue() : f.Value(); };
        if (valor(itens->FieldByName(N("CODMAT"))).toString().trimmed().isEmpty())
            return;
        QVariantList chave;
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            chave << valor(itens->FieldByName(N(c)));
        grade << chave;
        const TZField* mul = itens->FindField(N("CODMUL"));
        const QVariant codmul = mul ? valor(*mul) : QVariant();
        saldos << (QVariantList{codfil} + chave + QVariantList{codmul.isNull() ? QVariant(0) : codmul});
    };
    itens->PercorreRegistros([&](TZUpdateStatus status) {
        acrescenta(false);
        if (status == TZUpdateStatus::usModified)
            acrescenta(true);
    });
    TZConnection& db = *dm->Conexao();
    TravaLinhasEmOrdem(db, QStringLiteral("ZV_GRA"),
                       {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")},
                       grade);
    TravaSaldosEmOrdem(db, saldos);
}

int TfrmRegCompras::GravaCompraBanco()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZConnection* db = dm->Conexao();
    const bool nova = ModoCompra == QLatin1String("I");
    ComandosNCM.clear();
    DescartaItensSemReferencia();
    // One settlement of the linked order items for the whole save (both item passes).
    TBaixaPedidosCompra baixaPedidos(db, dm->ConexaoCentral(), dm->qrDin_Pedido, dm->qrCFOPItens);
    baixaPedidos.BaixaPedidos = BaixaPedidos;
    baixaPedidos.PedidoVinculado = PedidoVinculado;
    baixaPedidos.Finalidade = Txt(c, "FINNFE");
    baixaPedidos.FilialFornecedor = Txt(c, "FILFOR");
    baixaPedidos.CodigoFornecedor = c->FieldByName(N("CODFOR")).AsString();
    BaixaPedidosGravacao = &baixaPedidos;
    struct Solta {
        TfrmRegCompras* j;
        ~Solta() { j->BaixaPedidosGravacao = nullptr; }
    } solta{this};
    TZQuery* autorizacoes = ListaAutorizacoes(false);
    const QList<TZQuery*> gravados{c,
                                   dm->qr_Produto,
                                   dm->qr_Servicos,
                                   dm->PagCompra,
                                   dm->qr_COMXCOM,
                                   dm->quDescon,
                                   dm->qrDin_CentroDeCusto,
                                   dm->qrDin_TabTemp,
                                   dm->CentroDeResultados,
                                   dm->qrDin_TabTemp2,
                                   dm->ContasContabeis,
                                   dm->qrDin_TabTemp3,
                                   dm->ProdutoFornecedor,
                                   dm->qrDin_Pedido,
                                   dm->qrItemxLote,
                                   autorizacoes};
    AssinaturasNaTela assinaturas({c, dm->PagCompra});
    int resultado = 0;
    {
        const ErrosParaGravacao erros(gravados);
        try {
            // Every item, typed or copied, is stored with the purchase's entry date (the
            // settlement foreseen just below reads it).
            DataEntradaItens(dm->qr_Produto);
            DataEntradaItens(dm->qr_Servicos);
            // 11. The question for items without an order and the supervisor's consent come
            // before the transaction: nothing is locked while a person answers.
            const bool confereSemPedido = nova && PedidoVinculado && !BaixaPedidos;
            TConsentimentoSemPedido consentimento;
            if (confereSemPedido)
                consentimento = AutorizaItensSemPedido(baixaPedidos);
            // 1.
            TTransacaoEscopo transacao(db);
            try {
                GravaCabecalhoCompra(); // 1. - 6.
                // 7.
                if (!nova)
                    GravaAlteracaoCompra(); // 8.
                else
                    GravaInclusaoCompra(); // 9.
                // 10.
                ExecutaComandosNCM();
                baixaPedidos.ExecutaComandosPedidos();
                // 11.
                if (confereSemPedido)
                    ConfereItensSemPedido(consentimento);
                // 12.
                transacao.Commit();
                resultado = 1;
            } catch (const EGravacaoDesfeita& e) {
                transacao.Rollback();
                assinaturas.Restaura();
                MostraMensagem(e.Message(), e.Titulo, e.Tipo);
                return 0;
            }
        } catch (const Exception& e) {
            // The guard rolled the transaction back; the edits stay on screen, pending.
            MostraMensagem(e.Message(), Aviso(), 1);
            assinaturas.Restaura();
            if (Aberto(c)) {
                c->First();
                Edita(c);
            }
            return 2;
        }
    }
    // The database holds the purchase: the cached changes are applied now.
    for (TZQuery* q : gravados)
        if (Aberto(q))
            q->CommitUpdates();
    ConcluiGravacao(); // 13. - 17.
    LimpaTelaGravada(); // 18.
    return resultado;
}

// Only item rows with a reference are written: a new row left empty (after a sum, a line
// opened and not typed) is dropped from the grid.
void TfrmRegCompras::DescartaItensSemReferencia()
{
    TdmRegCompras* dm = Dm();
    for (TZQuery* q : {dm->qr_Produto, dm->qr_Servicos}) {
        if (!Aberto(q))
            continue;
        TZField* ref = q->FindField(N("REFPRO"));
        if (!ref)
            continue;
        if (q->State() == TZDataSetState::dsInsert && ref->AsString().trimmed().isEmpty())
            q->Cancel();
        const Controles ctl(q);
        for (q->First(); !q->Eof();)
            if (q->UpdateStatus() == TZUpdateStatus::usInserted && ref->AsString().trimmed().isEmpty())
                q->Delete();
            else
                q->Next();
        q->First();
    }
    // No products (no services): no row of the grid has a reference, as the checks judge it.
    const auto semItens = [](TZQuery* q) {
        if (!Aberto(q))
            return true;
        const Controles ctl(q);
        const bool tem = TValidacaoCompra::TemItens(q);
        q->First();
        return !tem;
    };
    SemProdutosGravacao = semItens(dm->qr_Produto);
    SemServicosGravacao = semItens(dm->qr_Servicos);
}

// 1. - 6.: the locks, the costs given back, the supplier's products, the header posted and
// the NCM changes queued.
void TfrmRegCompras::GravaCabecalhoCompra()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TravaItensCompra();
    // 2. A cancelled purchase gives its grade items back to their previous cost source.
    if (Txt(c, "FLGEST") == QLatin1String("D") && EstornaCustos)
        AtualizaGradeCompras();
    // 3. - 4.
    if (VinculaProdutosFornecedor)
        InsereFornecedorProduto();
    AtualizaFornecedorProduto();
    // 5.
    if (c->FieldByName(N("BASRET")).IsNull())
        Poe(c, "BASRET", 0);
    if (c->FieldByName(N("VLRRET")).IsNull())
        Poe(c, "VLRRET", 0);
    if (c->FindField(N("NATURE")) && c->FieldByName(N("NATURE")).IsNull() && DBNATURE->currentIndex() >= 0)
        Poe(c, "NATURE", DBNATURE->currentData());
    Posta(c);
    // 6.
    if (!SemProdutosGravacao)
        EnfileiraNCM(dm->qr_Produto);
    if (!SemServicosGravacao)
        EnfileiraNCM(dm->qr_Servicos);
}

// 8. A purchase changed.
void TfrmRegCompras::GravaAlteracaoCompra()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    // 8.a. - b.
    Edita(c);
    AtualizaSignat(true, c->FieldByName(N("SIGNAT")));
    Posta(c);
    if (!SemProdutosGravacao)
        dm->qr_Produto->ApplyUpdates();
    if (!SemServicosGravacao)
        dm->qr_Servicos->ApplyUpdates();
    if (Aberto(dm->qr_COMXCOM))
        dm->qr_COMXCOM->ApplyUpdates();
    c->ApplyUpdates();
    // 8.c.
    if (Txt(c, "ATUCUS") == QLatin1String("T"))
        AtualizaCustoReposicao();
    // 8.d. Grade items refreshed from their latest cost purchase, this one included.
    if (Txt(c, "FLGEST") != QLatin1String("D")) {
        TZQuery* g = dm->qr_graico;
        g->SQL().Assign(SqlUltimaCompraGrade(true));
        try {
            AtualizaGradeCompras();
        } catch (const Exception& e) {
            g->SQL().Assign(SqlUltimaCompraGrade(false));
            throw EGravacaoDesfeita(QStringLiteral("Erro inesperado ao executar função UPDGRAICO. Contate o suporte.")
                                        + CRLF + e.Message(),
                                    QStringLiteral("Erro"), 1);
        }
        g->SQL().Assign(SqlUltimaCompraGrade(false));
    }
    // 8.e.
    AlteraComplementos();
}

// 9. A new purchase.
void TfrmRegCompras::GravaInclusaoCompra()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    GravaCabecalhoNovaCompra(); // 9.a.
    const QString codfil = Txt(c, "CODFIL");
    const QString sequen = c->FieldByName(N("SEQUEN")).AsString();
    GravaLogNotasItens(codfil, sequen); // 9.b.
    GravaServicosNovaCompra(codfil, sequen); // 9.c.
    GravaParcelasNovaCompra(codfil, sequen); // 9.d.
    // 9.e.
    GravaNotasReferencia();
    // 9.f.
    BloqueiaCamposItens(false);
    RenumeraLinhas(1, true);
    BloqueiaCamposItens(true);
    // 9.g.
    GravaLogCompra();
    // 9.h.
    GravaItensPedido(dm->qr_Produto, SemProdutosGravacao);
    GravaItensPedido(dm->qr_Servicos, SemServicosGravacao);
    // 9.i.
    if (Txt(c, "ATUCUS") == QLatin1String("T"))
        AtualizaCustoReposicao();
    // 9.j. - 9.l.
    CompletaAutorizacoes();
    GravaMotivoRejeicao();
    if (Aberto(dm->ProdutoFornecedor) && dm->ProdutoFornecedor->UpdatesPending())
        dm->ProdutoFornecedor->ApplyUpdates();
    AtualizaGradeDaCompra(codfil, sequen); // 9.m.
    GravaDescontosItens(codfil, sequen); // 9.n.
    // 9.o. - 9.p.
    InsereComplementos();
    GravaLotesItens();
}

// 9.a. The header with its final key.
void TfrmRegCompras::GravaCabecalhoNovaCompra()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZConnection* db = dm->Conexao();
    Edita(c);
    if (c->FieldByName(N("SEQUEN")).AsString().trimmed().isEmpty()) {
        const QVariant proximo = db->ExecSQLScalar(db->Provider() == TZProvider::Oracle
                                                       ? QStringLiteral("SELECT SQCOM.NEXTVAL FROM DUAL")
                                                       : QStringLiteral("SELECT NEXTVAL('SQCOM')"));
        Poe(c, "SEQUEN", PreencheEsquerda(proximo.toString(), QLatin1Char(' '), 10));
    }
    Poe(c, "ATU_EM", ObtemDataHoraServidor());
    Poe(c, "FILUSU", FilialUsuario);
    Poe(c, "CODUSU", CodigoUsuario);
    const double vlrliq = A4(Val(c, "VLRLIQ"));
    if (vlrliq == 0)
        Poe(c, "FLGEST", QStringLiteral("Q"));
    if (vlrliq == 0 && A4(Val(c, "VLRBON")) > 0) {
        Poe(c, "NOTESP", QStringLiteral("T"));
        Poe(c, "TIPNOT", QStringLiteral("N"));
    } else if (rbNFFatura->isChecked()) {
        Poe(c, "NOTESP", QStringLiteral("F"));
        Poe(c, "TIPNOT", QStringLiteral("A"));
    } else {
        Poe(c, "NOTESP", QStringLiteral("T"));
        Poe(c, "TIPNOT", QStringLiteral("N"));
    }
    AtualizaSignat(true, c->FieldByName(N("SIGNAT")));
    Posta(c);
    // An NF-e already registered by another save since it was loaded: the
    // supplier is locked for the rest of the transaction and the test repeated;
    // a refusal undoes the transaction and leaves the purchase as it is on screen.
    if (CompraDeNFe
        && dm->NotaJaRegistradaGravacao(Txt(c, "FILFOR"), c->FieldByName(N("CODFOR")).AsString(),
                                        c->FieldByName(N("NUMNOT")).AsString(), Txt(c, "SUBSER"),
                                        Txt(c, "CHAVEA"))) {
        throw EGravacaoDesfeita(QStringLiteral("Este arquivo XML já foi importado anteriormente."), Aviso(), 1);
    }
    // A typed note another user saved since it was typed (two users typing the
    // same note at once): the same lock, then the load's test repeated.
    if (!CompraDeNFe)
        RecusaNotaGravadaPorOutro();
    c->ApplyUpdates();
}

// 9.b. The change log of the items' notes.
void TfrmRegCompras::GravaLogNotasItens(const QString& codfil, const QString& sequen)
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZConnection* db = dm->Conexao();
    if (!SemProdutosGravacao) {
        TZQuery* itens = dm->qr_Produto;
        const Controles ctl(itens);
        TZQuery log(db);
        log.SQL().Assign({QStringLiteral("INSERT INTO TL_COM (CODFIL, SEQUEN, FILUSU, CODUSU, DATOPE, MSGLOG, CODUID)"),
                          QStringLiteral("VALUES (:CODFIL, :SEQUEN, :FILUSU, :CODUSU, AGORA(), :MSGLOG,"),
                          QStringLiteral("        (SELECT MAX(CODUID) FROM ZV_UID WHERE SESSION_ID = USERENV('SESSIONID')))")});
        TZLoteComandos lote(db);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const QString nota = itens->FieldByName(N("INCONSISTENCIA_ITEM")).AsString();
            if (nota.trimmed().isEmpty())
                continue;
            log.ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
            log.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
            log.ParamByName(QStringLiteral("FILUSU")).SetValue(Txt(c, "FILUSU"));
            log.ParamByName(QStringLiteral("CODUSU")).SetValue(Txt(c, "CODUSU"));
            log.ParamByName(QStringLiteral("MSGLOG")).SetValue(nota);
            log.ExecSQLLote();
        }
        lote.Envia();
        itens->First();
    }
}

// 9.c. Services.
void TfrmRegCompras::GravaServicosNovaCompra(const QString& codfil, const QString& sequen)
{
    TdmRegCompras* dm = Dm();
    if (!SemServicosGravacao) {
        TZQuery* s = dm->qr_Servicos;
        const Controles ctl(s);
        BloqueiaCamposItens(false);
        for (s->First(); !s->Eof(); s->Next()) {
            Poe(s, "CODFIL", codfil);
            Poe(s, "SEQUEN", sequen);
            Poe(s, "SITMOV", QStringLiteral("N"));
            Poe(s, "LANEST", QStringLiteral("N"));
            Posta(s);
        }
        BloqueiaCamposItens(true);
    }
}

// 9.d. Instalments.
void TfrmRegCompras::GravaParcelasNovaCompra(const QString& codfil, const QString& sequen)
{
    TdmRegCompras* dm = Dm();
    TZQuery* pag = dm->PagCompra;
    if (Aberto(pag)) {
        if (rbNFFatura->isChecked() && GridParcelas->isEnabled()) {
            const QDateTime agora = ObtemDataHoraServidor();
            const Controles ctl(pag);
            for (pag->First(); !pag->Eof(); pag->Next()) {
                Poe(pag, "CODFIL", codfil);
                Poe(pag, "SEQUEN", sequen);
                Poe(pag, "FLGEST", QStringLiteral("A"));
                Poe(pag, "ATU_EM", agora);
                Poe(pag, "FILUSU", FilialUsuario);
                Poe(pag, "CODUSU", CodigoUsuario);
                AtualizaSignat(true, pag->FieldByName(N("SIGNAT")));
                Posta(pag);
            }
            pag->ApplyUpdates();
        } else {
            pag->CancelUpdates();
        }
    }
}

// 9.m. The grade items take this purchase's data (not for a complementary note).
void TfrmRegCompras::AtualizaGradeDaCompra(const QString& codfil, const QString& sequen)
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZConnection* db = dm->Conexao();
    if (Txt(c, "FINNFE") != QLatin1String("2")) {
        QString texto = MontaExecucaoFuncao(QStringLiteral(" UPDGRAICO(") + QuotedStr(codfil) + QLatin1Char(',')
                                            + QuotedStr(sequen) + QStringLiteral(",0)"));
        if (texto.isEmpty())
            texto = QStringLiteral("SELECT UPDGRAICO(%1,%2,0)").arg(QuotedStr(codfil), QuotedStr(sequen));
        db->ExecSQL(texto);
    }
}

// 9.n. Discount lines of the items.
void TfrmRegCompras::GravaDescontosItens(const QString& codfil, const QString& sequen)
{
    TdmRegCompras* dm = Dm();
    TZQuery* desc = dm->quDescon;
    if (Aberto(desc)) {
        desc->SetFiltered(false);
        for (desc->First(); !desc->Eof(); desc->Next()) {
            Poe(desc, "FILICO", codfil);
            Poe(desc, "SEQICO", sequen);
            if (desc->FieldByName(N("TIPDES")).AsString().trimmed().isEmpty())
                Poe(desc, "TIPDES", 0);
            Posta(desc);
        }
        TZQuery* itens = dm->qr_Produto;
        const Controles ctl(itens);
        // The lines of the items that keep none (no gross discount shown) go,
        // in one pass over the lines.
        if (!SemProdutosGravacao) {
            QSet<qint64> semLinhas;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const bool mantem = MostraRepasse && itens->FindField(N("PERDES_BRU"))
                    && A4(Val(itens, "PERDES_BRU")) != 0;
                if (!mantem)
                    semLinhas.insert(itens->FieldByName(N("NUMITE")).AsVariant().toLongLong());
            }
            const Controles linhas(desc);
            desc->First();
            while (!desc->Eof()) {
                if (semLinhas.contains(desc->FieldByName(N("NUMICO")).AsVariant().toLongLong()))
                    desc->Delete();
                else
                    desc->Next();
            }
        }
        desc->ApplyUpdates();
    }
}

// 10. The NCM changes queued by the save.
void TfrmRegCompras::ExecutaComandosNCM()
{
    TZConnection* db = Dm()->Conexao();
    TZLoteComandos lote(db);
    for (const TComandoPendente& cmd : ComandosNCM) {
        TZQuery q(db);
        q.SQL().Add(cmd.sql);
        for (const auto& [nome, valor] : cmd.parametros)
            q.ParamByName(nome).SetValue(valor);
        q.ExecSQLLote();
    }
    lote.Envia();
}

// 11. Checked again on the rows written, without a question: an item left without an order
// that was not consented to before the transaction (its order item received meanwhile by
// another save) undoes the save; saved again, the question lists it.
void TfrmRegCompras::ConfereItensSemPedido(const TConsentimentoSemPedido& consentimento)
{
    TZQuery* c = Dm()->qrDin_Compra;
    std::set<int> semPedido;
    const QString lista = ItensSemPedido(Txt(c, "CODFIL"), c->FieldByName(N("SEQUEN")).AsString(), &semPedido);
    if (!std::includes(consentimento.itens.begin(), consentimento.itens.end(), semPedido.begin(),
                       semPedido.end()))
        throw Exception(QStringLiteral("Alguns itens da compra ficaram sem vínculo com pedido:") + LFCR + lista
                        + LFCR + LFCR + QStringLiteral("Operação desfeita."));
    if (!consentimento.itens.empty()) {
        FilialAutorizador = consentimento.filial;
        CodigoAutorizador = consentimento.codigo;
        PermissoesAutorizador = consentimento.permissoes;
    }
}

// 13. - 17.: after the commit.
void TfrmRegCompras::ConcluiGravacao()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    TZConnection* db = dm->Conexao();
    try {
        // 13.
        GravaXMLCompra();
        // 14. The saved purchase read back by its key.
        const QVariant codfil = c->FieldByName(N("CODFIL")).AsVariant(), sequen = c->FieldByName(N("SEQUEN")).AsVariant();
        c->Close();
        dm->MontaSQLCompra(true);
        c->ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
        c->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
        c->Open();
        // 15.
        if (!c->IsEmpty() && Txt(c, "ATUCUS") == QLatin1String("T")) {
            TZQuery cfg(db);
            cfg.SQL().Add(QStringLiteral("SELECT VARIACAO_CUSTO FROM ZV_CFG"));
            cfg.Open();
            const double percentual = cfg.IsEmpty() ? 0 : cfg.FieldByName(N("VARIACAO_CUSTO")).AsFloat();
            if (A4(percentual) != 0) {
                const QString linhas = VerificaVariacaoCusto(CustosReposicaoGravacao);
                if (!linhas.isEmpty())
                    MostraMensagem(QStringLiteral("O Custo dos produtos abaixo tiveram variação acima do permitido que é de ")
                                       + NumeroCurto(ArredondaValor(percentual, 2)) + QStringLiteral("%:") + CRLF + linhas,
                                   Aviso(), 1);
            }
        }
        // 16. - 17.
        ck_ConfereItens->setEnabled(true);
        if (ImprimeAoGravar)
            ImprimeCompra();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Aviso(), 1);
    }
}

// 18. The screen back to its search state.
void TfrmRegCompras::LimpaTelaGravada()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    CompraDeNFe = false;
    if (LinhasXML)
        LinhasXML->clear();
    DesfazSemPergunta();
    if (dm->PagCompra->Active())
        dm->PagCompra->Close();
    pcNegocios->setCurrentIndex(0);
    pcNegocios->setTabVisible(pcNegocios->indexOf(tsParcelamentos), true);
    if (c->Active()) {
        for (const char* campo : {"QTDTOT", "VLRTOT", "VLRIPI", "OUTTAX", "VLRFRE", "SUBSTT", "BASSUB"})
            if (TZField* f = c->FindField(N(campo)))
                ConfiguraCampoNumerico(f, 12, 2, false, 0);
        if (TZField* f = c->FindField(N("DESCON")))
            ConfiguraCampoNumerico(f, 12, 2, false, 1);
        if (TZField* f = c->FindField(N("VLRBON")))
            ConfiguraCampoNumerico(f, 14, 2, false, 0);
        for (const char* campo : {"ICMFRE", "PERFRE", "VLRLIQ", "VLTXJU", "VLTXMU", "BASRET", "VLRRET", "DESPAR", "OUTDES",
                                  "VLRPIS", "VLRCOF", "FCP_ST"})
            if (TZField* f = c->FindField(N(campo)))
                ConfiguraCampoNumerico(f, 12, 2, false, 0);
    }
}

// The items take the purchase's entry date (COM_DATOPE, the header's DATOPE): the label
// selection by period, the last-purchase look-ups, the settlement of the linked order items
// and the stock posting read it from the item. Rows that already carry it are left alone.

// The header's note as stored: refused when a document that is not cancelled already holds
// it (read after the supplier is locked, so a save of the same note that got there first is
// seen once it commits).
void TfrmRegCompras::RecusaNotaGravadaPorOutro()
{
    TZQuery* c = m_dm->qrDin_Compra;
    const auto valor = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n)).AsString(); };
    m_dm->TravaFornecedorGravacao(valor("FILFOR"), valor("CODFOR"));
    QString tipo;
    if (!ObtemTipoDocumentoCompra(valor("FILFOR"), valor("CODFOR"), valor("CODSER"), valor("SUBSER"), valor("NUMNOT"), tipo))
        return;
    QString titulo = QCoreApplication::applicationName();
    throw EGravacaoDesfeita(QStringLiteral("Este documento já existe como ") + tipo,
                            titulo.isEmpty() ? QStringLiteral("Tarvix") : titulo, 2);
}

void TfrmRegCompras::DataEntradaItens(TZQuery* itens)
{
    if (!Aberto(itens) || itens->IsEmpty() || !itens->FindField(N("COM_DATOPE")))
        return;
    const QVariant entrada = Dm()->qrDin_Compra->FieldByName(N("DATOPE")).AsVariant();
    const Controles ctl(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TZField& f = itens->FieldByName(N("COM_DATOPE"));
        if (f.IsNull() == entrada.isNull() && (f.IsNull() || f.AsDateTime() == entrada.toDateTime()))
            continue;
        Poe(itens, "COM_DATOPE", entrada);
        Posta(itens);
    }
    itens->First();
}

void TfrmRegCompras::CompletaAutorizacoes()
{
    TZQuery* aut = ListaAutorizacoes(false);
    if (!aut || !aut->Active())
        return;
    TZQuery* c = Dm()->qrDin_Compra;
    const QDateTime agora = ObtemDataHoraServidor();
    const Controles ctl(aut);
    for (aut->First(); !aut->Eof(); aut->Next()) {
        if (aut->UpdateStatus() == TZUpdateStatus::usUnmodified)
            continue;
        Poe(aut, "DATOPE", agora);
        Poe(aut, "CODFIL", Txt(c, "CODFIL"));
        Poe(aut, "FILCOM", Txt(c, "CODFIL"));
        Poe(aut, "SEQCOM", c->FieldByName(N("SEQUEN")).AsString().trimmed());
        Poe(aut, "FILCLI", Txt(c, "FILFOR"));
        Poe(aut, "CODCLI", c->FieldByName(N("CODFOR")).AsString());
        // A row the checks stamped with the supervisor who authorised it keeps him; a later
        // authorisation of the same run is not his.
        if (Txt(aut, "CODUSU").isEmpty()) {
            Poe(aut, "FILUSU", FilialAutorizador);
            Poe(aut, "CODUSU", CodigoAutorizador);
        }
        Posta(aut);
    }
    aut->ApplyUpdates();
}

void TfrmRegCompras::GravaMotivoRejeicao()
{
    const QString texto = MemoError->toPlainText();
    if (!texto.trimmed().isEmpty()) {
        TZQuery* c = Dm()->qrDin_Compra;
        TZQuery q(Dm()->Conexao());
        q.SQL().Add(QStringLiteral("UPDATE ZV_COM SET MOTREJ = :MOTREJ WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
        q.ParamByName(QStringLiteral("MOTREJ")).SetAsMemo(texto.left(4000));
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(Txt(c, "CODFIL"));
        q.ParamByName(QStringLiteral("SEQUEN")).SetValue(c->FieldByName(N("SEQUEN")).AsString());
        q.ExecSQL();
    }
    // The integration purchase the entry was copied from is taken (by its own key), with or
    // without error lines, in the same transaction: it is not offered again once saved.
    if (!IntegracaoEscolhida.isEmpty())
        Dm()->MarcaCompraIntegracao(IntegracaoEscolhida);
    MemoError->clear();
}

QString TfrmRegCompras::ItensSemPedido(const QString& codfil, const QString& sequen, std::set<int>* numeros)
{
    TZQuery q(Dm()->Conexao());
    q.SQL().Assign({QStringLiteral("SELECT ICO.NUMITE, GRA.REFPRO"),
                    QStringLiteral("  FROM ZV_ICO ICO"),
                    QStringLiteral(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT"),
                    QStringLiteral("                      AND GRA.CODCOR = ICO.CODCOR AND GRA.CODTAM = ICO.CODTAM"),
                    QStringLiteral("  LEFT JOIN ZV_IPE IPE ON IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN"),
                    QStringLiteral("                      AND IPE.NUMICO = ICO.NUMITE"),
                    QStringLiteral(" WHERE ICO.CODFIL = :CODFIL AND ICO.SEQUEN = :SEQUEN AND IPE.FILICO IS NULL"),
                    QStringLiteral(" ORDER BY ICO.NUMITE")});
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << LinhaItemSemPedido(q.FieldByName(N("NUMITE")).AsString().trimmed(), q.FieldByName(N("REFPRO")).AsString());
        if (numeros)
            numeros->insert(int(q.FieldByName(N("NUMITE")).AsInteger()));
    }
    return linhas.join(CRLF);
}

QString TfrmRegCompras::ItensSemPedidoPrevistos(TBaixaPedidosCompra& baixa, std::set<int>& numeros)
{
    TdmRegCompras* dm = Dm();
    QStringList linhas;
    // The numbers the save gives the items: the products with a reference, then the
    // services, in the grids' order.
    int proximo = 0;
    for (TZQuery* itens : {dm->qr_Produto, dm->qr_Servicos}) {
        const bool semItens = itens == dm->qr_Produto ? SemProdutosGravacao : SemServicosGravacao;
        if (!Aberto(itens) || itens->IsEmpty())
            continue;
        const Controles ctl(itens);
        std::map<int, int> numeroDaLinha;
        for (itens->First(); !itens->Eof(); itens->Next())
            if (!Txt(itens, "REFPRO").isEmpty())
                numeroDaLinha[itens->RecNo()] = ++proximo;
        // A grid without items writes no rows.
        if (semItens) {
            itens->First();
            continue;
        }
        const auto numero = [&numeroDaLinha](TZQuery& q) {
            const auto i = numeroDaLinha.find(q.RecNo());
            return i == numeroDaLinha.end() ? 0 : i->second;
        };
        const std::set<int> atendidos = baixa.ItensAtendidosPrevistos(*itens, numero);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const int n = numero(*itens);
            if (n > 0 && !atendidos.count(n)) {
                linhas << LinhaItemSemPedido(QString::number(n), Txt(itens, "REFPRO"));
                numeros.insert(n);
            }
        }
        itens->First();
    }
    return linhas.join(CRLF);
}

TfrmRegCompras::TConsentimentoSemPedido TfrmRegCompras::AutorizaItensSemPedido(TBaixaPedidosCompra& baixa)
{
    TConsentimentoSemPedido consentimento;
    std::set<int> numeros;
    const QString lista = ItensSemPedidoPrevistos(baixa, numeros);
    if (lista.isEmpty())
        return consentimento;
    const QString pergunta = QStringLiteral("Alguns itens da compra ficaram sem vínculo com pedido:") + LFCR + lista + LFCR + LFCR
        + QStringLiteral("Será necessário autorização do supervisor com a permissão \"259 - Registrar Notas sem Pedido\" para "
                         "prosseguir.")
        + LFCR + QStringLiteral("Deseja gravar mesmo assim?") + LFCR + InconsistenciasAceitas;
    if (MostraMensagem(pergunta, Aviso(), 3) != idYes)
        throw Exception(QStringLiteral("Operação desfeita."));
    consentimento.filial = FilialAutorizador;
    consentimento.codigo = CodigoAutorizador;
    consentimento.permissoes = PermissoesAutorizador;
    if (AutorizaPermissoes(consentimento.filial, consentimento.codigo, consentimento.permissoes, 259, true) != 0)
        throw Exception(QStringLiteral("Usuário sem permissão para gravar compra sem pedido. Operação desfeita."));
    consentimento.itens = std::move(numeros);
    return consentimento;
}

void TfrmRegCompras::AlteraComplementos()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    const QVariant tipnot = c->FieldByName(N("TIPNOT")).AsVariant();
    for (TZQuery* q : {dm->qrDin_CentroDeCusto, dm->CentroDeResultados})
        if (Aberto(q)) {
            const Controles ctl(q);
            for (q->First(); !q->Eof(); q->Next())
                if (q->FieldByName(N("TIPNOT")).AsVariant() != tipnot) {
                    Poe(q, "TIPNOT", tipnot);
                    Posta(q);
                }
        }
    if (Aberto(dm->CentroDeResultados)) {
        if (TZField* f = dm->CentroDeResultados->FindField(N("VLRRAT")))
            ConfiguraCampoNumerico(f, 12, 2, false, 0);
        if (TZField* f = dm->CentroDeResultados->FindField(N("VIRTUAL")))
            ConfiguraCampoNumerico(f, 5, 2, false, 0);
    }
    const bool positivo = A4(Val(c, "VLRLIQ")) > 0;
    for (const auto& [temp, rateio] : {std::pair{dm->qrDin_TabTemp, dm->qrDin_CentroDeCusto},
                                       std::pair{dm->qrDin_TabTemp2, dm->CentroDeResultados},
                                       std::pair{dm->qrDin_TabTemp3, dm->ContasContabeis}}) {
        if (Aberto(temp))
            temp->ApplyUpdates();
        if (positivo && Aberto(rateio))
            rateio->ApplyUpdates();
    }
}

void TfrmRegCompras::InsereComplementos()
{
    TdmRegCompras* dm = Dm();
    TZQuery* c = dm->qrDin_Compra;
    if (A4(Val(c, "VLRLIQ")) <= 0)
        return;
    for (const auto& [grade, q] : {std::pair{GridCentroDeCusto, dm->qrDin_CentroDeCusto},
                                   std::pair{GridCentroDeResultados, dm->CentroDeResultados},
                                   std::pair{GridContasContabeis, dm->ContasContabeis}}) {
        if (!grade->isEnabled() || !Aberto(q))
            continue;
        {
            const Controles ctl(q);
            for (q->First(); !q->Eof(); q->Next()) {
                Poe(q, "CODFIL", Txt(c, "CODFIL"));
                Poe(q, "SEQUEN", c->FieldByName(N("SEQUEN")).AsString());
                Poe(q, "TIPNOT", c->FieldByName(N("TIPNOT")).AsVariant());
                Posta(q);
            }
        }
        q->ApplyUpdates();
    }
}

void TfrmRegCompras::GravaNotasReferencia()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!Aberto(r))
        return;
    TZQuery* c = Dm()->qrDin_Compra;
    {
        const Controles ctl(r);
        for (r->First(); !r->Eof(); r->Next()) {
            Poe(r, "CODFIL", Txt(c, "CODFIL"));
            Poe(r, "FILDOC", Txt(c, "CODFIL"));
            Poe(r, "SEQDOC", c->FieldByName(N("SEQUEN")).AsString());
            Posta(r);
        }
    }
    r->ApplyUpdates();
}

namespace {
// The XML text for a LATIN1 database: characters outside LATIN1 become XML character
// references, which every XML reader turns back into the same characters.
QString TextoLatin1(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (char32_t u : texto.toUcs4()) {
        if (u <= 0xFF)
            r += QChar(u);
        else
            r += QStringLiteral("&#%1;").arg(uint(u));
    }
    return r;
}
} // namespace

void TfrmRegCompras::GravaXMLCompra()
{
    if (TipoBancoSessao != 1 || ModoCompra != QLatin1String("I") || !CompraDeNFe || !LinhasXML || LinhasXML->isEmpty())
        return;
    TZQuery* c = Dm()->qrDin_Compra;
    TZQuery* q = Dm()->qr_UpdXml;
    TZConnection* central = q->Connection();
    try {
        TTransacaoEscopo t(central);
        q->SQL().Clear();
        q->SQL().Add(QStringLiteral("UPDATE ZV_COM SET XMLNFE = :XMLNFE WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"));
        q->ParamByName(QStringLiteral("XMLNFE")).SetAsMemo(TextoLatin1(LinhasXML->join(CRLF)));
        q->ParamByName(QStringLiteral("CODFIL")).SetValue(Txt(c, "CODFIL"));
        q->ParamByName(QStringLiteral("SEQUEN")).SetValue(c->FieldByName(N("SEQUEN")).AsString());
        q->ExecSQL();
        t.Commit();
    } catch (const Exception& e) {
        GravaLogDiario(QStringLiteral("Erro ao gravar XML na ZV_COM:") + CRLF + e.Message());
        // The purchase stands; the user is told that its XML was not kept with it.
        MostraMensagem(QStringLiteral("A compra foi gravada, mas não foi possível gravar o XML da NF-e:") + CRLF + e.Message(),
                       Aviso(), 1);
    }
}
