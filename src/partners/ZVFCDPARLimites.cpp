// TfrmParceiro: the tab "Conta Corrente": the limits per account type, the bearers per
// branch of the current limit, the billing-day rules, the last billings and the billing form.
// The rows stay in the data module's caches until the partner is saved; the keys of the rows
// removed here are kept for the save.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace parceiro_tela;

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString MensagemSem45 = QStringLiteral("Usuário sem permissão 45-Altera Limite de C/C.");
const QString MensagemSem159 = QStringLiteral("Usuário sem permissão 159-Alterar Dados Financeiros e de Conta Corrente.");
const QString FilialNova = QStringLiteral("--");

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

// The texts of a list's column, in the list's order.
QStringList Coluna(TZQuery* q, const char* campo)
{
    QStringList r;
    if (!q->Active())
        return r;
    const int i = q->IndiceCampo(QString::fromLatin1(campo));
    for (int l = 0; i >= 0 && l < q->RecordCount(); ++l)
        r << q->ValorLinha(l, i).toString();
    return r;
}

// The value of `resultado` in the row of a list whose `campo` reads `texto` (null when none).
QVariant Procura(TZQuery* q, const char* campo, const QString& texto, const char* resultado)
{
    if (!q->Active())
        return QVariant();
    const int i = q->IndiceCampo(QString::fromLatin1(campo));
    const int r = q->IndiceCampo(QString::fromLatin1(resultado));
    for (int l = 0; i >= 0 && r >= 0 && l < q->RecordCount(); ++l)
        if (q->ValorLinha(l, i).toString() == texto)
            return q->ValorLinha(l, r);
    return QVariant();
}

// The key of a list row as qrlim returns CHVEND and CHVCOB: two columns joined by '|'.
QString Chave(const QVariant& a, const QVariant& b)
{
    return a.toString().trimmed() + QLatin1Char('|') + b.toString().trimmed();
}

// The value of `resultado` in the row of a list whose key (`c1`, `c2`) is `chave`.
QVariant ProcuraChave(TZQuery* q, const char* c1, const char* c2, const QString& chave, const char* resultado)
{
    if (!q->Active())
        return QVariant();
    const int i1 = q->IndiceCampo(QString::fromLatin1(c1)), i2 = q->IndiceCampo(QString::fromLatin1(c2));
    const int r = q->IndiceCampo(QString::fromLatin1(resultado));
    for (int l = 0; i1 >= 0 && i2 >= 0 && r >= 0 && l < q->RecordCount(); ++l)
        if (Chave(q->ValorLinha(l, i1), q->ValorLinha(l, i2)) == chave)
            return q->ValorLinha(l, r);
    return QVariant();
}

TZEditorColuna Lista(const QStringList& itens, const QStringList& valores = QStringList())
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    e.valores = valores;
    return e;
}

// A list that stores the key (`c1`, `c2`) of the chosen row and offers its description; a
// description that repeats is followed by the key, so that the rows can be told apart.
TZEditorColuna ListaComChave(TZQuery* q, const char* descricao, const char* c1, const char* c2)
{
    QStringList itens, chaves;
    if (q->Active()) {
        const int d = q->IndiceCampo(QString::fromLatin1(descricao));
        const int i1 = q->IndiceCampo(QString::fromLatin1(c1)), i2 = q->IndiceCampo(QString::fromLatin1(c2));
        for (int l = 0; d >= 0 && i1 >= 0 && i2 >= 0 && l < q->RecordCount(); ++l) {
            itens << q->ValorLinha(l, d).toString();
            chaves << Chave(q->ValorLinha(l, i1), q->ValorLinha(l, i2));
        }
    }
    const QStringList simples = itens;
    for (int l = 0; l < itens.size(); ++l)
        if (simples.count(simples[l]) > 1)
            itens[l] += QStringLiteral(" (") + QString(chaves[l]).replace(QLatin1Char('|'), QLatin1Char('/')) + QLatin1Char(')');
    return Lista(itens, chaves);
}

bool NovaLinha(TZQuery* q)
{
    return q->State() == TZDataSetState::dsInsert || q->UpdateStatus() == TZUpdateStatus::usInserted;
}

QPushButton* Botao(const char* nome, const QString& texto, QWidget* pai, QHBoxLayout* l)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    l->addWidget(b);
    return b;
}
} // namespace

void TfrmParceiro::MontaAbaContaCorrente()
{
    auto* barra = new QHBoxLayout(pnContaCorrente);
    barra->setContentsMargins(0, 0, 0, 0);
    btIncluiLimite = Botao("btIncluiLimite", QStringLiteral("Inclui"), pnContaCorrente, barra);
    btExcluiLimite = Botao("btExcluiLimite", QStringLiteral("Exclui"), pnContaCorrente, barra);
    barra->addWidget(new QLabel(QStringLiteral("Forma de Faturamento"), pnContaCorrente));
    DBGLOBAL = new QComboBox(pnContaCorrente);
    DBGLOBAL->setObjectName(QStringLiteral("DBGLOBAL"));
    DBGLOBAL->addItem(QStringLiteral("Agrupado ao cliente de vínculo"), QStringLiteral("G"));
    DBGLOBAL->addItem(QStringLiteral("Individual"), QStringLiteral("I"));
    barra->addWidget(DBGLOBAL);
    barra->addStretch();

    auto* l = qobject_cast<QVBoxLayout*>(tsContaCorrente->layout());
    const auto grade = [&](TZGrade*& g, const char* nome, TZQuery* ds, const QString& titulo, QHBoxLayout* botoes) {
        auto* caixa = new QWidget(tsContaCorrente);
        auto* lc = new QVBoxLayout(caixa);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->addWidget(new QLabel(titulo, caixa));
        if (botoes)
            lc->addLayout(botoes);
        g = new TZGrade(caixa);
        g->setObjectName(QString::fromLatin1(nome));
        g->SetDataSet(ds);
        lc->addWidget(g);
        return caixa;
    };
    auto* linha = new QHBoxLayout;
    auto* bPort = new QHBoxLayout;
    tbPortadInclui = Botao("tbPortadInclui", QStringLiteral("Inclui"), tsContaCorrente, bPort);
    tbExcluirPortad = Botao("tbExcluirPortad", QStringLiteral("Exclui"), tsContaCorrente, bPort);
    bPort->addStretch();
    linha->addWidget(grade(grPortadorFil, "grPortadorFil", m_dm->qr_limxfil, QStringLiteral("Portador por filial"), bPort));
    auto* bFat = new QHBoxLayout;
    btIncluiFat = Botao("btIncluiFat", QStringLiteral("Inclui"), tsContaCorrente, bFat);
    btExcluiFat = Botao("btExcluiFat", QStringLiteral("Exclui"), tsContaCorrente, bFat);
    bFat->addStretch();
    linha->addWidget(grade(gddatas, "gddatas", m_dm->qrdxc, QStringLiteral("Datas de Vencimento de Faturamento"), bFat));
    linha->addWidget(grade(gdfxc, "gdfxc", m_dm->qrfxc, QStringLiteral("Últimos Faturamentos"), nullptr));
    if (l)
        l->addLayout(linha);

    grLimites->SetSelected({QStringLiteral("DESCCC\t15\tTipo\tF"), QStringLiteral("LIMCCC\t12\tLimite\tF"),
                            QStringLiteral("VSALDO\t12\tSaldo\tT"), QStringLiteral("APEPGT\t12\tPlano Padrão\tF"),
                            QStringLiteral("CHVEND\t20\tEndereço (Cobrança)\tF"), QStringLiteral("CHVCOB\t15\tPortador\tF"),
                            QStringLiteral("CARENC\t6\tCarência\tF\tVencimento"),
                            QStringLiteral("DIAFIX\t6\tDia Fixo\tF\tVencimento"),
                            QStringLiteral("DESCON\t10\t% Acréscimo/~Desconto\tF"), QStringLiteral("OBSERV\t20\tObservação\tF"),
                            QStringLiteral("FATEND\t10\tFaturas Separadas~pelo endereço de venda\tF")});
    grLimites->DefineColunaMarca(QStringLiteral("FATEND"));
    grPortadorFil->SetSelected({QStringLiteral("CODFIL\t10\tFilial\tF"), QStringLiteral("CODCOB\t20\tPortador\tF")});
    grPortadorFil->DefineEditorColuna(QStringLiteral("CODFIL"), Consulta(m_dm->qrFiliais, "CODFIL", "NOMFIL"));
    grPortadorFil->DefineEditorColuna(QStringLiteral("CODCOB"), Consulta(m_dm->qrPortadorFilial, "CODTAB", "DESCOB"));
    gddatas->SetSelected({QStringLiteral("DESCCC\t15\tTipo\tF"), QStringLiteral("DIAMES\t8\tDia do Mês\tF"),
                          QStringLiteral("DIASEM\t12\tDia da Semana\tF"), QStringLiteral("DIAFIX\t8\tVencimento dia fixo\tF")});
    QStringList dias;
    for (int d = 1; d <= 31; ++d)
        dias << QString::number(d);
    gddatas->DefineEditorColuna(QStringLiteral("DIAMES"), Lista(dias));
    gddatas->DefineEditorColuna(
        QStringLiteral("DIASEM"),
        Lista({QStringLiteral("Domingo"), QStringLiteral("Segunda-feira"), QStringLiteral("Terça-feira"),
               QStringLiteral("Quarta-feira"), QStringLiteral("Quinta-feira"), QStringLiteral("Sexta-feira"),
               QStringLiteral("Sábado")},
              {"1", "2", "3", "4", "5", "6", "7"}));
    gdfxc->SetSelected({QStringLiteral("DESCCC\t15\tTipo\tT"), QStringLiteral("ULTFAT\t12\tData da Última Fatura\tT")});
    gdfxc->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(btIncluiLimite, &QPushButton::clicked, this, [this] { btIncluiLimiteClick(); });
    connect(btExcluiLimite, &QPushButton::clicked, this, [this] { btExcluiLimiteClick(); });
    connect(tbPortadInclui, &QPushButton::clicked, this, [this] { tbPortadIncluiClick(); });
    connect(tbExcluirPortad, &QPushButton::clicked, this, [this] { tbExcluirPortadClick(); });
    connect(btIncluiFat, &QPushButton::clicked, this, [this] { btIncluiFatClick(); });
    connect(btExcluiFat, &QPushButton::clicked, this, [this] { btExcluiFatClick(); });
    connect(DBGLOBAL, &QComboBox::activated, this, [this] { DBGLOBALCloseUp(); });
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) {
        if (Fichario->widget(i) == tsContaCorrente)
            TabContaCorrenteShow();
    });
}

// The lists of the in-cell editors that follow the partner (its addresses) and the lists
// of the window.
void TfrmParceiro::DefineListasContaCorrente()
{
    TdmParceiro* dm = m_dm;
    grLimites->DefineEditorColuna(QStringLiteral("DESCCC"), Lista(Coluna(dm->qrdccc, "DESCCC")));
    grLimites->DefineEditorColuna(QStringLiteral("APEPGT"), Lista(Coluna(dm->Planos, "APEPGT")));
    grLimites->DefineEditorColuna(QStringLiteral("CHVEND"), ListaComChave(dm->EnderecoLim, "DESEND", "CODFIL", "NUMEND"));
    grLimites->DefineEditorColuna(QStringLiteral("CHVCOB"), ListaComChave(dm->qrCOB, "DESCOB", "TIPCOB", "CODTAB"));
    gddatas->DefineEditorColuna(QStringLiteral("DESCCC"), Lista(Coluna(dm->qrdccc, "DESCCC")));
}

void TfrmParceiro::AbreContaCorrente()
{
    TdmParceiro* dm = m_dm;
    QPointer<TfrmParceiro> eu(this);
    for (TZQuery* q : {dm->qrFiliais, dm->qrPortadorFilial})
        if (!q->Active())
            q->Open();

    // Bearers per branch: every row of the partner, those of the current limit shown.
    TZQuery* lxf = dm->qr_limxfil;
    m_limiteFiltrado = QStringLiteral("||");
    lxf->OnFilterRecord = [eu](TZQuery& q) {
        if (!eu)
            return true;
        return Texto(&q, "TIPCCC") + QLatin1Char('|') + Texto(&q, "CODCLI") + QLatin1Char('|') + Texto(&q, "FILCLI")
               == eu->m_limiteFiltrado;
    };
    lxf->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        TZQuery* lim = eu->m_dm->qrlim;
        q.FieldByName(QStringLiteral("FILIALCONSULTA")).SetValue(FilialNova);
        q.FieldByName(QStringLiteral("CODFIL")).SetValue(lim->FieldByName(QStringLiteral("FILCLI")).Value());
        for (const char* c : {"FILCLI", "CODCLI", "TIPCCC"})
            q.FieldByName(QString::fromLatin1(c)).SetValue(lim->FieldByName(QString::fromLatin1(c)).Value());
    };
    lxf->BeforeDelete = [eu](TZQuery& q) {
        if (!eu || q.UpdateStatus() == TZUpdateStatus::usInserted)
            return;
        const QString consulta = Texto(&q, "FILIALCONSULTA");
        eu->m_itensApagados << (consulta == FilialNova ? Texto(&q, "CODFIL") : consulta) + QLatin1Char('|')
                                   + Texto(&q, "SEQUEN");
    };
    dm->Reabre(lxf);
    lxf->SetFiltered(true);

    // Limits.
    TZQuery* lim = dm->qrlim;
    lim->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        TdmParceiro* d = eu->m_dm;
        const auto f = [&q](const char* n) -> TZField& { return q.FieldByName(QString::fromLatin1(n)); };
        f("FILCLI").SetValue(eu->EditFilial->currentData().toString());
        f("CODCLI").SetValue(CodigoParceiroArmazenado(eu->EditCodigo->text()));
        f("LIMCCC").SetValue(0);
        // The balance is shown, never typed: the new row starts at 0.
        TZField& saldo = f("VSALDO");
        const bool somenteLeitura = saldo.ReadOnly;
        saldo.ReadOnly = false;
        saldo.SetValue(0);
        saldo.ReadOnly = somenteLeitura;
        if (d->Planos->Active() && !d->Planos->IsEmpty()) {
            f("APEPGT").SetValue(d->Planos->ValorLinha(0, d->Planos->IndiceCampo(QStringLiteral("APEPGT"))));
            f("FILPGT").SetValue(d->Planos->ValorLinha(0, d->Planos->IndiceCampo(QStringLiteral("FILPGT"))));
            f("CODPGT").SetValue(d->Planos->ValorLinha(0, d->Planos->IndiceCampo(QStringLiteral("CODPGT"))));
        }
        if (TZQuery* e = d->EnderecoLim; e->Active() && !e->IsEmpty()) {
            f("DESEND").SetValue(e->ValorLinha(0, e->IndiceCampo(QStringLiteral("DESEND"))));
            f("FILCOB").SetValue(e->ValorLinha(0, e->IndiceCampo(QStringLiteral("CODFIL"))));
            f("ENDCOB").SetValue(e->ValorLinha(0, e->IndiceCampo(QStringLiteral("NUMEND"))));
            f("CHVEND").SetValue(Chave(f("FILCOB").Value(), f("ENDCOB").Value()));
        }
        f("FATEND").SetValue(QStringLiteral("F"));
    };
    lim->AfterPost = [eu](TZQuery& q) {
        if (!eu || eu->m_dm->Revertendo())
            return;
        eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("TIPCCC")}, {QStringLiteral("LIMCCC")},
                                            QStringLiteral("Limite de c/c"));
        eu->gdlimcccRowChanged();
    };
    lim->BeforeDelete = [eu](TZQuery& q) {
        if (!eu || eu->m_dm->Revertendo() || q.UpdateStatus() == TZUpdateStatus::usInserted)
            return;
        TZQuery* ccc = eu->m_dm->qrccc;
        ccc->Close();
        for (const char* c : {"FILCLI", "CODCLI", "TIPCCC"})
            ccc->ParamByName(QString::fromLatin1(c)).SetValue(q.FieldByName(QString::fromLatin1(c)).Value());
        ccc->Open();
        const bool lancamentos = !ccc->IsEmpty();
        ccc->Close();
        if (lancamentos) {
            MostraMensagem(QStringLiteral("Não é possível apagar!"), Aviso, 1);
            throw EAbort();
        }
        eu->m_limitesApagados << Texto(&q, "FILCLI") + QLatin1Char('|') + Texto(&q, "CODCLI") + QLatin1Char('|')
                                     + Texto(&q, "TIPCCC");
    };
    lim->AfterScroll = [eu](TZQuery&) {
        if (eu)
            eu->gdlimcccRowChanged();
    };
    lim->AfterDelete = lim->AfterScroll;
    dm->Reabre(lim);
    lim->FieldByName(QStringLiteral("VSALDO")).ReadOnly = true;
    ConfiguraCampoNumerico(&lim->FieldByName(QStringLiteral("LIMCCC")), 12, 2, false, 2);
    // The account type: chosen once, on a new row.
    lim->FieldByName(QStringLiteral("DESCCC")).OnValidate = [eu](TZField&) {
        if (!eu)
            return;
        TZQuery* q = eu->m_dm->qrlim;
        if (!NovaLinha(q)) {
            MostraMensagem(QStringLiteral("Este campo não pode ser alterado!"), QStringLiteral("Erro"), 0);
            // The row's other changes go with it.
            if (Editavel(q))
                q->Cancel();
            throw EAbort();
        }
    };
    lim->FieldByName(QStringLiteral("DESCCC")).OnChange = [eu](TZField& f) {
        if (eu)
            eu->m_dm->qrlim->FieldByName(QStringLiteral("TIPCCC"))
                .SetValue(Procura(eu->m_dm->qrdccc, "DESCCC", f.AsString(), "CODTAB"));
    };
    lim->FieldByName(QStringLiteral("APEPGT")).OnChange = [eu](TZField& f) {
        if (!eu)
            return;
        TZQuery* q = eu->m_dm->qrlim;
        q->FieldByName(QStringLiteral("FILPGT")).SetValue(Procura(eu->m_dm->Planos, "APEPGT", f.AsString(), "FILPGT"));
        q->FieldByName(QStringLiteral("CODPGT")).SetValue(Procura(eu->m_dm->Planos, "APEPGT", f.AsString(), "CODPGT"));
    };
    // The billing address and the bearer chosen in the grid arrive as the keys of their rows.
    const auto porChave = [eu](const char* c1, const char* c2, const char* descricao, TZQuery* TdmParceiro::*lista,
                               const char* l1, const char* l2) {
        return [=](TZField& f) {
            if (!eu)
                return;
            TZQuery* q = eu->m_dm->qrlim;
            const QString chave = f.AsString();
            const QStringList partes = chave.split(QLatin1Char('|'));
            const auto parte = [&](int i) { return partes.value(i).isEmpty() ? QVariant() : QVariant(partes.value(i)); };
            q->FieldByName(QString::fromLatin1(c1)).SetValue(parte(0));
            q->FieldByName(QString::fromLatin1(c2)).SetValue(parte(1));
            q->FieldByName(QString::fromLatin1(descricao)).SetValue(ProcuraChave(eu->m_dm->*lista, l1, l2, chave, descricao));
        };
    };
    lim->FieldByName(QStringLiteral("CHVEND")).OnChange =
        porChave("FILCOB", "ENDCOB", "DESEND", &TdmParceiro::EnderecoLim, "CODFIL", "NUMEND");
    lim->FieldByName(QStringLiteral("CHVCOB")).OnChange =
        porChave("TIPCOB", "CODCOB", "DESCOB", &TdmParceiro::qrCOB, "TIPCOB", "CODTAB");
    lim->FieldByName(QStringLiteral("DESCON")).OnChange = [](TZField& f) {
        if (f.IsNull())
            return;
        const double v = f.AsFloat();
        if (v > 99.99) {
            MostraMensagem(QStringLiteral("O valor máximo para desconto é 99,99"), Aviso, 1);
            f.SetValue(0);
        } else if (v < -99.99) {
            MostraMensagem(QStringLiteral("O valor mínimo para desconto é -99,99"), Aviso, 1);
            f.SetValue(0);
        }
    };

    // Billing days.
    TZQuery* dxc = dm->qrdxc;
    dxc->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->EditFilial->currentData().toString());
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(CodigoParceiroArmazenado(eu->EditCodigo->text()));
        q.FieldByName(QStringLiteral("CODFIL")).SetValue(FilialAtual);
        q.FieldByName(QStringLiteral("DIAVEN")).SetValue(0);
        q.FieldByName(QStringLiteral("DIAMES")).SetValue(0);
        q.FieldByName(QStringLiteral("DIASEM")).SetValue(0);
    };
    dxc->AfterPost = [eu](TZQuery& q) {
        if (eu && !eu->m_dm->Revertendo())
            eu->m_dm->VerificaRegistroDuplicado(&q, {QStringLiteral("DIASEM"), QStringLiteral("DIAMES"), QStringLiteral("CODCCC")},
                                                {}, QStringLiteral("Data de vencimento de faturamento"));
    };
    dm->Reabre(dxc);
    dxc->FieldByName(QStringLiteral("DESCCC")).OnChange = [eu](TZField& f) {
        if (eu)
            eu->m_dm->qrdxc->FieldByName(QStringLiteral("CODCCC"))
                .SetValue(Procura(eu->m_dm->qrdccc, "DESCCC", f.AsString(), "CODTAB"));
    };
    // A weekday and a day of the month exclude each other.
    const auto exclui = [eu](const char* outro) {
        return [eu, outro](TZField& f) {
            if (!eu || f.IsNull() || f.AsInteger() == 0)
                return;
            TZField& o = eu->m_dm->qrdxc->FieldByName(QString::fromLatin1(outro));
            if (o.IsNull() || o.AsInteger() != 0)
                o.SetValue(0);
        };
    };
    dxc->FieldByName(QStringLiteral("DIASEM")).OnChange = exclui("DIAMES");
    dxc->FieldByName(QStringLiteral("DIAMES")).OnChange = exclui("DIASEM");
    dm->Reabre(dm->qrfxc);

    {
        const QSignalBlocker b(DBGLOBAL);
        DBGLOBAL->setCurrentIndex(DBGLOBAL->findData(dm->Clientes->FieldByName(QStringLiteral("GLOBAL")).AsString()));
    }
    DefineListasContaCorrente();
    gdlimcccRowChanged();
}

bool TfrmParceiro::ContaCorrenteEditavel() { return TemPermissao(159) && PodeAlterarParceiro(); }

void TfrmParceiro::TabContaCorrenteShow()
{
    const bool editavel = ContaCorrenteEditavel();
    const auto pinta = [](TZGrade* g, bool escrita) {
        g->setEditTriggers(escrita ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        Pinta(g, escrita ? QPalette::Base : QPalette::Button);
    };
    pinta(grLimites, editavel);
    pinta(gddatas, editavel);
    grLimites->AllowInsert = editavel && TemPermissao(45);
    for (QPushButton* b : {btIncluiLimite, btExcluiLimite, btIncluiFat, btExcluiFat})
        b->setEnabled(editavel);
    if (m_dm->qrlim->Active())
        m_dm->qrlim->FieldByName(QStringLiteral("LIMCCC")).ReadOnly = !(editavel && TemPermissao(45));
    if (editavel)
        CarregaEnderecoLim();
    DefineListasContaCorrente();
    gdlimcccRowChanged();
}

void TfrmParceiro::HabilitaContaCorrente(bool podeEditarLimites)
{
    const bool ok = podeEditarLimites && PodeAlterarParceiro();
    for (TZGrade* g : {grLimites, gddatas}) {
        g->setEditTriggers(ok ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        Pinta(g, ok ? QPalette::Base : QPalette::Button);
    }
    grLimites->AllowInsert = ok;
    btIncluiLimite->setEnabled(ok);
    btExcluiLimite->setEnabled(ok);
    for (QLineEdit* e : {DBVALOR1, DBVALLIM}) {
        e->setReadOnly(!ok);
        Pinta(e, ok ? QPalette::Base : QPalette::Button);
    }
    // A check box cannot be read-only: it is disabled instead.
    cb_CobSpc->setEnabled(ok);
}

void TfrmParceiro::btIncluiLimiteClick()
{
    if (!TemPermissao(45)) {
        MostraMensagem(MensagemSem45, Aviso, 1);
        return;
    }
    if (!TemPermissao(159)) {
        MostraMensagem(MensagemSem159, Aviso, 1);
        return;
    }
    TZQuery* lim = m_dm->qrlim;
    if (!lim->Active())
        return;
    if (Editavel(lim))
        lim->Post();
    lim->Append();
}

void TfrmParceiro::btExcluiLimiteClick()
{
    if (!TemPermissao(45)) {
        MostraMensagem(MensagemSem45, Aviso, 1);
        return;
    }
    if (!TemPermissao(159)) {
        MostraMensagem(MensagemSem159, Aviso, 1);
        return;
    }
    TZQuery* lim = m_dm->qrlim;
    if (!lim->Active() || lim->IsEmpty())
        return;
    if (m_dm->qr_limxfil->Active() && !m_dm->qr_limxfil->IsEmpty()) {
        MostraMensagem(QStringLiteral("Para excluir o limite primeiro exclua os seus portadores!"), Aviso, 1);
        return;
    }
    try {
        lim->Delete();
    } catch (const EAbort&) {
    }
    gdlimcccRowChanged();
}

bool TfrmParceiro::LimiteComChave() const
{
    TZQuery* lim = m_dm->qrlim;
    if (!lim->Active() || lim->IsEmpty())
        return false;
    for (const char* c : {"FILCLI", "CODCLI", "TIPCCC"})
        if (Texto(lim, c).trimmed().isEmpty())
            return false;
    return true;
}

void TfrmParceiro::gdlimcccRowChanged()
{
    TZQuery* lim = m_dm->qrlim;
    const bool comChave = lim->Active() && !lim->IsEmpty() && LimiteComChave();
    for (QWidget* w : QList<QWidget*>{grPortadorFil, tbPortadInclui, tbExcluirPortad})
        w->setEnabled(comChave);
    const QString filtro = comChave ? Texto(lim, "TIPCCC") + QLatin1Char('|') + Texto(lim, "CODCLI") + QLatin1Char('|')
                                          + Texto(lim, "FILCLI")
                                    : QStringLiteral("||");
    TZQuery* lxf = m_dm->qr_limxfil;
    if (filtro != m_limiteFiltrado) {
        m_limiteFiltrado = filtro;
        if (lxf->Active()) {
            if (Editavel(lxf))
                lxf->Post();
            lxf->Refiltra();
        }
    }
}

void TfrmParceiro::tbPortadIncluiClick()
{
    TZQuery* lxf = m_dm->qr_limxfil;
    if (!lxf->Active() || !LimiteComChave())
        return;
    if (Editavel(m_dm->qrlim))
        m_dm->qrlim->Post();
    if (Editavel(lxf))
        lxf->Post();
    lxf->Insert();
}

void TfrmParceiro::tbExcluirPortadClick()
{
    TZQuery* lxf = m_dm->qr_limxfil;
    if (lxf->Active() && !lxf->IsEmpty())
        lxf->Delete();
}

void TfrmParceiro::btIncluiFatClick()
{
    TZQuery* dxc = m_dm->qrdxc;
    if (!dxc->Active())
        return;
    if (Editavel(dxc))
        dxc->Post();
    dxc->Append();
}

void TfrmParceiro::btExcluiFatClick()
{
    TZQuery* dxc = m_dm->qrdxc;
    if (dxc->Active() && !dxc->IsEmpty())
        dxc->Delete();
}

void TfrmParceiro::DBGLOBALCloseUp()
{
    const QString valor = DBGLOBAL->currentData().toString();
    if (valor == QLatin1String("G")
        && (Campo("FILVIN").trimmed().isEmpty() || Campo("CODVIN").trimmed().isEmpty())) {
        MostraMensagem(QStringLiteral("Para utilizar essa opção, deve-se informar na guia Financeiro a opção Vinculado a."),
                       QStringLiteral("Erro."), 0);
        const QSignalBlocker b(DBGLOBAL);
        DBGLOBAL->setCurrentIndex(DBGLOBAL->findData(QStringLiteral("I")));
        Grava("GLOBAL", QStringLiteral("I"));
        return;
    }
    Grava("GLOBAL", valor);
}

QString TfrmParceiro::ValidaPortadoresFilial()
{
    TZQuery* lxf = m_dm->qr_limxfil;
    TZQuery* lim = m_dm->qrlim;
    if (!lxf->Active())
        return QString();
    if (Editavel(lxf))
        lxf->Post();
    const QString filcli = EditFilial->currentData().toString();
    const QString codcli = CodigoParceiroArmazenado(EditCodigo->text());
    const bool filtrado = lxf->Filtered();
    lxf->DisableControls();
    lxf->SetFiltered(false);
    QString erros, tipoErro;
    QSet<QString> filiais;
    for (lxf->First(); !lxf->Eof(); lxf->Next()) {
        if (Texto(lxf, "FILCLI") != filcli || Texto(lxf, "CODCLI") != codcli)
            continue;
        const QString codfil = Texto(lxf, "CODFIL").trimmed();
        const QString codcob = Texto(lxf, "CODCOB").trimmed();
        const QString filial = codfil.isEmpty()
                                   ? QString()
                                   : Procura(m_dm->qrFiliais, "CODFIL", codfil, "NOMFIL").toString();
        const QString portador =
            codcob.isEmpty() ? QString() : Procura(m_dm->qrPortadorFilial, "CODTAB", codcob, "DESCOB").toString();
        const QString consulta = Texto(lxf, "FILIALCONSULTA").trimmed();
        QString erro;
        if (codfil.isEmpty())
            erro = QStringLiteral("Informe a filial do portador! (") + portador + QStringLiteral(").");
        else if (codcob.isEmpty())
            erro = QStringLiteral("Informe o portador da filial! (") + filial + QStringLiteral(").");
        else if (filiais.contains(codfil))
            erro = QStringLiteral("Não é possível ter mais de um portador (Limites da C/C) por filial! (") + portador
                   + QStringLiteral(").");
        else if (consulta != FilialNova && consulta != codfil)
            erro = QStringLiteral("Não é possível alterar filial do portador! (") + filial + QStringLiteral(" - ")
                   + portador + QStringLiteral(").");
        filiais.insert(codfil);
        if (!erro.isEmpty()) {
            erros += LinhaLista(erro);
            tipoErro = Texto(lxf, "TIPCCC");
        }
    }
    lxf->SetFiltered(filtrado);
    lxf->EnableControls();
    if (!tipoErro.isEmpty() && lim->Active())
        lim->Locate(QStringLiteral("TIPCCC"), tipoErro);
    return erros;
}
