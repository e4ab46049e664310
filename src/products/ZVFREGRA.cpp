/*
 * Runs a modal dialog with two states over one query: filtering, with the left pane live and the
 * query closed, and choosing, with the products found in the grid. Prepara stores the grade and
 * the source items and starts in filtering; a search that finds rows moves to choosing through
 * Estado, which on the way back drops the marks and closes the query. Confirming collects the
 * marked references, stops on conflicts and hands the commands to the data module. Accepting and
 * rejecting both pass through done, which keeps the price option and closes the tables.
 * CriaFrmReplicaGrade reuses one instance, so Prepara must reset what an earlier copy left.
 */
#include "ZVFREGRA.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREGRA.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmReplicaGrade* frmReplicaGrade = nullptr;

// Builds the dialog on the first call and returns the same one afterwards. It is made without a
// parent, so no other widget deletes it; if it is deleted elsewhere, its destructor clears the
// pointer and the next call builds a new one.
TfrmReplicaGrade* CriaFrmReplicaGrade()
{
    if (!frmReplicaGrade)
        frmReplicaGrade = new TfrmReplicaGrade();
    return frmReplicaGrade;
}

// Only the lambda is stored during static initialisation. Building the dialog there would fail,
// because Qt accepts no widget before the QApplication exists.
static TRegistraCriacaoInicial s_registro(302, "frmReplicaGrade", [](QObject*) -> QObject* { return CriaFrmReplicaGrade(); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString SecaoIni = QStringLiteral("REPLICA_GRADE");
const QString ChaveIni = QStringLiteral("PRECO_CUSTO");

// The product register's copy command opens this dialog.
struct TLigaReplicacao {
    TLigaReplicacao()
    {
        // The callback looks the dialog up at each call instead of capturing a pointer, so it
        // still works after the dialog was destroyed, and nothing is built while the program is
        // loading.
        DefineReplicacaoGrade([](const QVariant& codgra, const QStringList& itens) {
            return CriaFrmReplicaGrade()->ReplicaItensGrade(codgra, itens);
        });
    }
} s_liga;

QLineEdit* Edit(QWidget* pai, const QString& nome, int tamanho = 30)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    return e;
}
} // namespace

// Builds every control once; what depends on the database or on the items to copy is left to
// Prepara. Without a data module the shared one from CriaDmReplicaGrade is used. The list of
// source items is held by pointer because the header only declares TItemReplica, so the destructor
// has to delete it.
TfrmReplicaGrade::TfrmReplicaGrade(QWidget* pai, TdmReplicaGrade* dm)
    : QDialog(pai), m_dm(dm ? dm : CriaDmReplicaGrade()), m_origens(new QList<TItemReplica>)
{
    setObjectName(QStringLiteral("frmReplicaGrade"));
    setWindowTitle(QStringLiteral("Replicar Grade"));
    setModal(true);
    auto* principal = new QHBoxLayout(this);
    auto* divisor = new QSplitter(this);
    principal->addWidget(divisor);

    auto* esquerda = new QWidget(divisor);
    auto* le = new QVBoxLayout(esquerda);
    pc_Filtros = new QTabWidget(esquerda);
    auto* geral = new QWidget(pc_Filtros);
    auto* lg = new QVBoxLayout(geral);
    auto* gbRef = new QGroupBox(QStringLiteral("Referência:"), geral);
    auto* lr = new QHBoxLayout(gbRef);
    ckREFBAS = new QCheckBox(QStringLiteral("Básica"), gbRef);
    edREFBAS = Edit(gbRef, QStringLiteral("edREFBAS"), 20);
    lr->addWidget(ckREFBAS);
    lr->addWidget(edREFBAS);
    lg->addWidget(gbRef);
    auto* gbNome = new QGroupBox(QStringLiteral("Nome do produto:"), geral);
    auto* ln = new QVBoxLayout(gbNome);
    ln->addWidget(new QLabel(QStringLiteral("Inicia com"), gbNome));
    edProdutoInicia = Edit(gbNome, QStringLiteral("edProdutoInicia"));
    ln->addWidget(edProdutoInicia);
    ln->addWidget(new QLabel(QStringLiteral("Contém"), gbNome));
    edProdutoCom = Edit(gbNome, QStringLiteral("edProdutoCom"));
    ln->addWidget(edProdutoCom);
    lg->addWidget(gbNome);
    auto* gbMarca = new QGroupBox(QStringLiteral("Marca:"), geral);
    auto* lm = new QVBoxLayout(gbMarca);
    lm->addWidget(new QLabel(QStringLiteral("Inicia com"), gbMarca));
    edMarIni = Edit(gbMarca, QStringLiteral("edMarIni"));
    lm->addWidget(edMarIni);
    lm->addWidget(new QLabel(QStringLiteral("Contém"), gbMarca));
    edMarCon = Edit(gbMarca, QStringLiteral("edMarCon"));
    lm->addWidget(edMarCon);
    lg->addWidget(gbMarca);
    // Typed text is turned to capitals as it is entered. setText puts the cursor at the end, hence
    // the saved position: an "x" typed in the middle of a word leaves the cursor right after it.
    // textEdited is not emitted by setText, so the handler does not call itself.
    for (QLineEdit* e : {edProdutoInicia, edProdutoCom, edMarIni, edMarCon})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    auto* gbSit = new QGroupBox(QStringLiteral("Situação:"), geral);
    auto* ls = new QHBoxLayout(gbSit);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), gbSit);
    rbAtivos = new QRadioButton(QStringLiteral("Ativos "), gbSit);
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), gbSit);
    rbTodos->setChecked(true);
    ls->addWidget(rbTodos);
    ls->addWidget(rbAtivos);
    ls->addWidget(rbDesativados);
    lg->addWidget(gbSit);
    lg->addStretch();
    pc_Filtros->addTab(geral, QStringLiteral("&Geral"));

    auto* outros = new QWidget(pc_Filtros);
    auto* lo = new QVBoxLayout(outros);
    auto* gbOutros = new QGroupBox(QStringLiteral("&Outros filtros:"), outros);
    auto* lf = new QVBoxLayout(gbOutros);
    // Ties a check box to its fields: they start disabled, follow the tick, and are emptied when
    // it is removed, so an old value does not come back with the next tick. The inner lambda
    // copies the field list because the parameter is gone by the time the box is toggled.
    const auto linha = [&](QCheckBox* ck, QList<QWidget*> campos) {
        auto* l = new QHBoxLayout;
        l->addWidget(ck);
        for (QWidget* w : campos)
            l->addWidget(w);
        lf->addLayout(l);
        for (QWidget* w : campos)
            w->setEnabled(false);
        connect(ck, &QCheckBox::toggled, this, [campos](bool marcado) {
            for (QWidget* w : campos) {
                w->setEnabled(marcado);
                if (!marcado) {
                    if (auto* c = qobject_cast<QComboBox*>(w))
                        c->setCurrentIndex(-1);
                    else if (auto* e = qobject_cast<QLineEdit*>(w))
                        e->clear();
                }
            }
        });
    };
    CheckBoxMarca = new QCheckBox(QStringLiteral("Produtor"), gbOutros);
    edMarcaFil = new QComboBox(gbOutros);
    edMarcaFil->setObjectName(QStringLiteral("edMarcaFil"));
    ComboDlgMarca = Edit(gbOutros, QStringLiteral("ComboDlgMarca"), 6);
    linha(CheckBoxMarca, {edMarcaFil, ComboDlgMarca});
    ck_cla = new QCheckBox(QStringLiteral("Classificação"), gbOutros);
    ck_cla->setObjectName(QStringLiteral("ck_cla"));
    cb_filcla = new QComboBox(gbOutros);
    cb_seqcla = Edit(gbOutros, QStringLiteral("cb_seqcla"), 10);
    linha(ck_cla, {cb_filcla, cb_seqcla});
    CheckBoxDepto = new QCheckBox(QStringLiteral("Departamento"), gbOutros);
    ComboDepto = new QComboBox(gbOutros);
    linha(CheckBoxDepto, {ComboDepto});
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(QStringLiteral("Classe ") + QString::number(i + 1), gbOutros);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse") + QString::number(i + 1));
        ComboClasse[i] = new QComboBox(gbOutros);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse") + QString::number(i + 1));
        linha(CheckBoxClasse[i], {ComboClasse[i]});
    }
    lo->addWidget(gbOutros);
    lo->addStretch();
    pc_Filtros->addTab(outros, QStringLiteral("Outros &Filtros"));
    le->addWidget(pc_Filtros, 1);
    btnPesquisa = new QPushButton(QStringLiteral("&Pesquisar"), esquerda);
    btnPesquisa->setToolTip(QStringLiteral("Localizar itens de grade conforme os dados informados. Via teclado use F4"));
    le->addWidget(btnPesquisa);
    // "Básica" searches by reference alone, so the name and brand groups are disabled and the
    // other filters hidden while it is ticked. What was typed in them is kept and is there again
    // when the tick is removed.
    connect(ckREFBAS, &QCheckBox::toggled, this, [this, gbNome, gbMarca, gbOutros](bool basica) {
        edREFBAS->setEnabled(basica);
        gbNome->setEnabled(!basica);
        gbMarca->setEnabled(!basica);
        gbOutros->setVisible(!basica);
        if (basica)
            edREFBAS->setFocus();
    });
    // The box starts unticked and toggled is only emitted on a change, so the first state has to
    // be set by hand.
    edREFBAS->setEnabled(false);

    auto* direita = new QWidget(divisor);
    auto* ld = new QVBoxLayout(direita);
    auto* lgrade = new QHBoxLayout;
    gd_Pro = new TZGrade(direita);
    gd_Pro->setObjectName(QStringLiteral("gd_Pro"));
    gd_Pro->SetSelected({QStringLiteral("VIRTUAL\t4\tSel.\tF"), QStringLiteral("SIGNAT\t3\tSit.\tT"),
                         QStringLiteral("REFBAS\t15\tReferência~Básica\tT"), QStringLiteral("DESMAT\t30\tDescrição\tT"),
                         QStringLiteral("ESPMAT\t20\tEspecificação\tT"), QStringLiteral("NOMCLI\t25\tFornecedor\tT"),
                         QStringLiteral("ULTNOM\t20\tNome Fantasia\tT")});
    gd_Pro->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    gd_Pro->DefineColunaSituacao(QStringLiteral("SIGNAT"));
    gd_Pro->AllowInsert = false;
    gd_Pro->AllowDelete = false;
    gd_Pro->SetDataSet(m_dm->qr_Pro);
    lgrade->addWidget(gd_Pro, 1);
    auto* barra = new QVBoxLayout;
    const auto botao = [&](const QString& nome, const QString& dica) {
        auto* b = new QToolButton(direita);
        b->setObjectName(nome);
        b->setText(dica);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    bt_Inverter = botao(QStringLiteral("bt_Inverter"), QStringLiteral("Inverter a seleção"));
    bt_MarcaTodos = botao(QStringLiteral("bt_MarcaTodos"), QStringLiteral("Marcar todas"));
    bt_Desmarca = botao(QStringLiteral("bt_Desmarca"), QStringLiteral("Desmarcar todas"));
    barra->addStretch();
    lgrade->addLayout(barra);
    ld->addLayout(lgrade, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Preço no destino:"), direita));
    cb_Preco = new QComboBox(direita);
    cb_Preco->setObjectName(QStringLiteral("cb_Preco"));
    // The position of each entry is its meaning: the index is written to the INI file and cast to
    // TPrecoReplica in Ok. Reordering or inserting entries changes what a stored number stands for
    // and must be matched in that type.
    cb_Preco->addItems({QStringLiteral("Mesmo da Origem"), QStringLiteral("Menor no Destino"), QStringLiteral("Não Replicar")});
    rodape->addWidget(cb_Preco);
    rodape->addStretch();
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), direita);
    btnCancelar->setToolTip(QStringLiteral("Cancelar a operação. Via teclado use Esc"));
    btnOK = new QPushButton(QStringLiteral("   O&K"), direita);
    btnOK->setToolTip(QStringLiteral("Confirmar a ação sobre o(s) itens(s) alterados. Via teclado use F12"));
    // Push buttons in a QDialog are auto-default and would be pressed by Enter. Here Enter moves
    // to the next control, so this has to be off for all three.
    for (QPushButton* b : {btnPesquisa, btnCancelar, btnOK})
        b->setAutoDefault(false);
    rodape->addWidget(btnCancelar);
    rodape->addWidget(btnOK);
    ld->addLayout(rodape);
    divisor->setStretchFactor(1, 1);

    connect(btnPesquisa, &QPushButton::clicked, this, &TfrmReplicaGrade::Pesquisa);
    connect(btnOK, &QPushButton::clicked, this, &TfrmReplicaGrade::Ok);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmReplicaGrade::Cancela);
    connect(bt_Inverter, &QToolButton::clicked, this, [this] { Marca(0); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { Marca(1); });
    connect(bt_Desmarca, &QToolButton::clicked, this, [this] { Marca(2); });
}

TfrmReplicaGrade::~TfrmReplicaGrade()
{
    if (frmReplicaGrade == this)
        frmReplicaGrade = nullptr;
    delete m_origens;
}

// Reloads the choices of the filter combos and leaves each without a selection. The captions of
// the four classes come from the configuration query: index 0 reads CLASS1, index 3 reads CLASS4.
// A class without a name gets the caption "Classe n" and cannot be ticked. If the query fails, the
// user is told and the dialog still opens with the captions it had.
void TfrmReplicaGrade::PreparaFiltros()
{
    PreencheComboDominio(edMarcaFil, 31);
    PreencheComboDominio(cb_filcla, 31);
    PreencheComboDominio(ComboDepto, 4);
    for (int i = 0; i < 4; ++i)
        PreencheComboDominio(ComboClasse[i], i);
    for (QComboBox* c : {edMarcaFil, cb_filcla, ComboDepto, ComboClasse[0], ComboClasse[1], ComboClasse[2], ComboClasse[3]})
        c->setCurrentIndex(-1);
    try {
        TZQuery& cfg = *m_dm->qr_Cfg;
        cfg.Close();
        cfg.Open();
        for (int i = 0; i < 4; ++i) {
            // The name is kept besides being shown, because Pesquisa puts it in the message that
            // asks for a missing class value.
            m_nomesClasse[i] = cfg.FieldByName(QStringLiteral("CLASS") + QString::number(i + 1)).AsString().trimmed();
            CheckBoxClasse[i]->setText(m_nomesClasse[i].isEmpty() ? QStringLiteral("Classe ") + QString::number(i + 1)
                                                                   : m_nomesClasse[i]);
            CheckBoxClasse[i]->setEnabled(!m_nomesClasse[i].isEmpty());
        }
        const QString cla = cfg.FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString();
        if (!cla.isEmpty())
            ck_cla->setText(cla);
        cfg.Close();
    } catch (const Exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), QStringLiteral("Erro"), 0);
    }
}

// Must run before each use, as the dialog is reused: the old source items are cleared first, and
// an entry that TItemReplica::Le refuses is left out of the list. Estado comes last and closes a
// query still open from before.
void TfrmReplicaGrade::Prepara(const QVariant& codgra, const QStringList& itens)
{
    m_codgra = codgra;
    m_origens->clear();
    for (const QString& t : itens) {
        TItemReplica it;
        if (TItemReplica::Le(t, it))
            *m_origens << it;
    }
    PreparaFiltros();
    TIniFile ini(ArquivoIni.isEmpty() ? ObtemArquivoIni() : ArquivoIni);
    // A missing entry gives 2, "Não Replicar", and so does a number outside the list: a stored 5
    // or -1 would otherwise leave the combo empty and reach Ok as an index of -1.
    const int preco = ini.ReadInteger(SecaoIni, ChaveIni, 2);
    cb_Preco->setCurrentIndex(preco >= 0 && preco <= 2 ? preco : 2);
    Estado(false);
}

// Blocks until the dialog ends. The only accept is at the end of Ok, after the commands ran, so
// leaving with Esc or by the window's close button returns false.
bool TfrmReplicaGrade::ReplicaItensGrade(const QVariant& codgra, const QStringList& itens)
{
    Prepara(codgra, itens);
    return exec() == QDialog::Accepted;
}

// QDialog sends accept, reject and the close button through here, which makes it the one place for
// the final work. The price option is therefore remembered even when no copy was made.
void TfrmReplicaGrade::done(int r)
{
    TIniFile ini(ArquivoIni.isEmpty() ? ObtemArquivoIni() : ArquivoIni);
    ini.WriteInteger(SecaoIni, ChaveIni, cb_Preco->currentIndex());
    m_dm->FechaTabelas();
    m_escolhendo = false;
    QDialog::done(r);
}

// The single switch between the two states. The enabled flags set here also guard the keys, since
// F4 and F12 test their buttons. Going back to filtering shows the first tab, drops the marks and
// closes the query, but leaves the typed filters alone so that the search can be refined.
void TfrmReplicaGrade::Estado(bool escolhendo)
{
    m_escolhendo = escolhendo;
    pc_Filtros->setEnabled(!escolhendo);
    btnPesquisa->setEnabled(!escolhendo);
    btnCancelar->setEnabled(escolhendo);
    btnOK->setEnabled(escolhendo);
    // The grid, its marking buttons and the price choice need rows as well as the choosing state;
    // while filtering they are all disabled.
    const bool linhas = escolhendo && m_dm->qr_Pro->Active() && !m_dm->qr_Pro->IsEmpty();
    for (QWidget* w : QList<QWidget*>{bt_Inverter, bt_MarcaTodos, bt_Desmarca, gd_Pro, cb_Preco})
        w->setEnabled(linhas);
    if (!escolhendo) {
        pc_Filtros->setCurrentIndex(0);
        if (m_dm->qr_Pro->Active()) {
            m_dm->qr_Pro->CancelUpdates();
            m_dm->qr_Pro->Close();
        }
    }
}

// Checks the filters, asks before a broad search, fills a TFiltroReplica and runs it. Only a
// result with rows reaches Estado(true); every earlier exit leaves the dialog in filtering with
// the user's entries in place.
void TfrmReplicaGrade::Pesquisa()
{
    // Returns nothing, so that "return falta(...)" both reports the gap and ends the search. The
    // tab is changed before the focus, because a field on a hidden tab cannot show that it is
    // waiting for input.
    const auto falta = [this](QWidget* campo, int aba, const QString& mensagem) {
        MostraMensagem(mensagem, Aviso, 1);
        pc_Filtros->setCurrentIndex(aba);
        campo->setFocus();
    };
    // One chain, "Básica" or not: the first case that applies stops the search (with
    // "Básica" the other filters only stay out of the query).
    if (ckREFBAS->isChecked() && edREFBAS->text().trimmed().isEmpty())
        return falta(edREFBAS, 0, QStringLiteral("Informe o código da referência básica do produto"));
    if (CheckBoxMarca->isChecked() && (edMarcaFil->currentIndex() < 0 || ComboDlgMarca->text().trimmed().isEmpty()))
        return falta(ComboDlgMarca, 1, QStringLiteral("Informe o produtor"));
    if (ck_cla->isChecked() && (cb_filcla->currentIndex() < 0 || cb_seqcla->text().trimmed().isEmpty()))
        return falta(cb_seqcla, 1, QStringLiteral("Informe a classe"));
    for (int i = 0; i < 4; ++i)
        if (CheckBoxClasse[i]->isChecked() && ComboClasse[i]->currentIndex() < 0)
            return falta(ComboClasse[i], 1, QStringLiteral("Informe ") + m_nomesClasse[i]);
    // Tells whether a filter narrow enough to skip the warning is set. A department ticked without
    // a choice is not refused like the others: it does not count here and is left out of the query
    // further down.
    bool outro = CheckBoxMarca->isChecked() || ck_cla->isChecked() || (CheckBoxDepto->isChecked() && ComboDepto->currentIndex() >= 0);
    for (int i = 0; i < 4; ++i)
        outro = outro || CheckBoxClasse[i]->isChecked();
    // Without such a filter the start of the name needs three characters: "CA" asks for
    // confirmation, "CAM" goes straight on. Text under "Contém" and the brand fields does not
    // avoid the question.
    if (!outro && edProdutoInicia->text().size() < 3
        && MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"),
                          QStringLiteral("Pesquisa produto"), 3)
            != idYes)
        return;
    TFiltroReplica f;
    f.codgra = m_codgra;
    f.basica = ckREFBAS->isChecked();
    f.refbas = edREFBAS->text().trimmed();
    f.nomeInicia = edProdutoInicia->text().trimmed();
    f.nomeContem = edProdutoCom->text().trimmed();
    f.marcaInicia = edMarIni->text().trimmed();
    f.marcaContem = edMarCon->text().trimmed();
    f.situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    if (CheckBoxMarca->isChecked()) {
        f.filProdutor = edMarcaFil->currentData().toString();
        // The code passes through PreencheEsquerda with a blank and the width 6, which is also the
        // most the entry field accepts.
        f.codProdutor = PreencheEsquerda(ComboDlgMarca->text().trimmed(), QLatin1Char(' '), 6);
    }
    if (ck_cla->isChecked()) {
        f.filClassificacao = cb_filcla->currentData().toString();
        f.seqClassificacao = cb_seqcla->text().trimmed();
    }
    if (CheckBoxDepto->isChecked() && ComboDepto->currentIndex() >= 0)
        f.departamento = ComboDepto->currentData();
    for (int i = 0; i < 4; ++i)
        if (CheckBoxClasse[i]->isChecked())
            f.classes[i] = ComboClasse[i]->currentData();
    // Stays off when the search fails or finds nothing, in line with the filtering state;
    // Estado(true) turns it on again when there are rows.
    gd_Pro->setEnabled(false);
    try {
        m_dm->Pesquisa(f, *m_origens);
    } catch (const Exception& e) {
        // The search failed: said, and the filters stay as typed for another try.
        m_dm->qr_Pro->Close();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    if (m_dm->qr_Pro->IsEmpty()) {
        m_dm->qr_Pro->Close();
        MostraMensagem(QStringLiteral("Nenhum produto satisfaz a condição"), Aviso, 1);
        return;
    }
    Estado(true);
    gd_Pro->setFocus();
}

// Changes the mark of every row: mode 0 inverts, 1 marks, 2 unmarks. For marks T, F, T, mode 0
// gives F, T, F, mode 1 gives T, T, T and mode 2 gives F, F, F. Rows are addressed by index, so
// the current row does not move, and the grid is asked to repaint at the end.
void TfrmReplicaGrade::Marca(int modo)
{
    TZQuery& q = *m_dm->qr_Pro;
    if (!q.Active() || q.IsEmpty())
        return;
    const int coluna = q.IndiceCampo(QStringLiteral("VIRTUAL"));
    for (int i = 0; i < q.RecordCount(); ++i) {
        const bool marcado = q.ValorLinha(i, coluna).toString() == QLatin1String("T");
        const bool novo = modo == 0 ? !marcado : modo == 1;
        q.DefineValorMemoria(i, coluna, novo ? QStringLiteral("T") : QStringLiteral("F"));
    }
    gd_Pro->viewport()->update();
}

// Gathers REFBAS of the rows marked "T", looks for conflicts and only then builds and runs the
// commands, so a refusal happens before anything is written. On a refusal or an error the dialog
// stays in the choosing state with the marks as they were; only success closes it.
void TfrmReplicaGrade::Ok()
{
    TZQuery& q = *m_dm->qr_Pro;
    if (!q.Active())
        return;
    const int coluna = q.IndiceCampo(QStringLiteral("VIRTUAL"));
    const int colRef = q.IndiceCampo(QStringLiteral("REFBAS"));
    QStringList referencias;
    for (int i = 0; i < q.RecordCount(); ++i)
        if (q.ValorLinha(i, coluna).toString() == QLatin1String("T"))
            referencias << q.ValorLinha(i, colRef).toString();
    if (referencias.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum produto foi selecionado!"), Aviso, 1);
        gd_Pro->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QStringList conflitos = m_dm->Conflitos(referencias, *m_origens);
        if (!conflitos.isEmpty()) {
            // Each way out must undo the one setOverrideCursor, as Qt stacks these cursors. It is
            // done before the message so that the user does not get a wait cursor over the box.
            QApplication::restoreOverrideCursor();
            MostraMensagem(QStringLiteral("Os seguintes produtos já possuem alguma das grades selecionadas: ") + QStringLiteral("\r\n")
                               + conflitos.join(QStringLiteral("\r\n")),
                           Aviso, 1);
            gd_Pro->setFocus();
            return;
        }
        m_dm->Executa(m_dm->MontaComandos(*m_origens, referencias, TPrecoReplica(cb_Preco->currentIndex())));
    } catch (const Exception& e) {
        QApplication::restoreOverrideCursor();
        MostraMensagem(QStringLiteral("Erro ao replicar grade!\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    QApplication::restoreOverrideCursor();
    accept();
}

// Goes back to the filters without closing the dialog; closing takes a second Esc.
void TfrmReplicaGrade::Cancela()
{
    Estado(false);
}

void TfrmReplicaGrade::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    case Qt::Key_F4:
        if (btnPesquisa->isEnabled())
            btnPesquisa->click();
        return;
    case Qt::Key_Escape:
        // Handled here because QDialog would close at once, even in the middle of a choice.
        if (m_escolhendo)
            Cancela();
        else
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter inside the grid, its editors included, goes on to QDialog; anywhere else it moves
        // the focus.
        if (!gd_Pro->isAncestorOf(focusWidget()) && focusWidget() != gd_Pro) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}
