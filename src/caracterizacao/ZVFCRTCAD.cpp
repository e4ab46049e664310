/*
 * Builds a tree of attributes for one kind of record, fills it with the values stored for that
 * record and turns what the user enters into pending rows of a value query. A load runs in a fixed
 * order: MontaEstrutura builds the tree, m_chaves takes the record's keys, a value query is opened
 * and becomes m_valores, and MostraValores copies its rows into the tree. From then on the
 * inspector's signals reach AtualizaValor, which validates the text and lets DefineValor edit or
 * append the row. Grava sends the pending rows to the database. m_uso, m_chaves and m_valores must
 * describe the same record whenever a value is taken.
 */
#include "ZVFCRTCAD.h"

#include "ZVInspetorDados.h"
#include "ZVUCaracterizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Secao = QStringLiteral("CARACTERIZACAO");
const QString Chave = QStringLiteral("EXPANDIDO");

// Builds the value query of one table. The key names serve three times: as selected columns, as
// parameters of the WHERE clause and, with CODCRT added, as the key that finds a row when updates
// are written.
TZQuery* ConsultaValores(TZConnection* conexao, QObject* dono, const char* nome, const QString& tabela,
                         const QStringList& chaves)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromLatin1(nome);
    QStringList condicoes;
    // The grade table is restricted by its first two keys only, so one read brings the rows of
    // every item of the product. The address query has four keys as well, which is why the table
    // name is tested and not just the count.
    for (const QString& c : chaves.mid(0, chaves.size() == 4 && tabela == QLatin1String("ZV_CRTXGRA") ? 2 : chaves.size()))
        condicoes << c + QStringLiteral(" = :") + c;
    q->SQL().Add(QStringLiteral("SELECT ") + chaves.join(QStringLiteral(", "))
                 + QStringLiteral(", CODCRT, DESCRT, TIPCRT, USODET FROM ") + tabela);
    q->SQL().Add(QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND ")));
    q->SQL().Add(QStringLiteral(" ORDER BY CODCRT"));
    // Posted rows stay in memory until ApplyUpdates, which lets the user type several values
    // before anything is written.
    q->CachedUpdates = true;
    q->DefineTabelaAtualizacao(tabela, chaves + QStringList{QStringLiteral("CODCRT")});
    return q;
}
} // namespace

TfrmCaraterizacaoCadastro::TfrmCaraterizacaoCadastro(QWidget* pai, TZConnection* conexao)
    : QWidget(pai), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmCaraterizacaoCadastro"));
    di_Caracterizacao = new TInspetorDados(this);
    di_Caracterizacao->setObjectName(QStringLiteral("di_Caracterizacao"));
    btnExpandeTudo = new QToolButton(this);
    btnExpandeTudo->setObjectName(QStringLiteral("btnExpandeTudo"));
    btnExpandeTudo->setText(QStringLiteral("+"));
    btnExpandeTudo->setToolTip(QStringLiteral("Expande árvore"));
    btnContraiTudo = new QToolButton(this);
    btnContraiTudo->setObjectName(QStringLiteral("btnContraiTudo"));
    btnContraiTudo->setText(QStringLiteral("-"));
    btnContraiTudo->setToolTip(QStringLiteral("Contrai árvore"));
    auto* barra = new QVBoxLayout;
    barra->addWidget(btnExpandeTudo);
    barra->addWidget(btnContraiTudo);
    barra->addStretch();
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(di_Caracterizacao, 1);
    l->addLayout(barra);
    connect(btnExpandeTudo, &QToolButton::clicked, this, [this] { ExpandeTudo(true); });
    connect(btnContraiTudo, &QToolButton::clicked, this, [this] { ExpandeTudo(false); });
    // Both signals lead to the same slot, so a value is checked when it is confirmed and also when
    // the inspector is left. A second call for the same item finds the row already there and edits
    // it, so no duplicate is appended.
    connect(di_Caracterizacao, &TInspetorDados::ValorConfirmado, this, &TfrmCaraterizacaoCadastro::AtualizaValor);
    connect(di_Caracterizacao, &TInspetorDados::Saida, this, &TfrmCaraterizacaoCadastro::AtualizaValor);

    qrDin_caract = new TZQuery(m_conexao, this);
    qrDin_caract->Name = QStringLiteral("qrDin_caract");
    qr_Pro = ConsultaValores(m_conexao, this, "qr_Pro", QStringLiteral("ZV_CRTXPRO"), {"FILMAT", "CODMAT"});
    qr_gra = ConsultaValores(m_conexao, this, "qr_gra", QStringLiteral("ZV_CRTXGRA"), {"FILMAT", "CODMAT", "CODCOR", "CODTAM"});
    qr_cli = ConsultaValores(m_conexao, this, "qr_cli", QStringLiteral("ZV_CRTXCLI"), {"FILCLI", "CODCLI"});
    qr_End = ConsultaValores(m_conexao, this, "qr_End", QStringLiteral("ZV_CRTXEND"), {"FILCLI", "CODCLI", "FILEND", "NUMEND"});
    // The grade items of one product are read together and shown one item at a time.
    qr_gra->OnFilterRecord = [this](TZQuery& q) {
        return q.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() == m_chaves[2]
            && q.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() == m_chaves[3];
    };
    qr_NotNull = new TZQuery(m_conexao, this);
    qr_NotNull->Name = QStringLiteral("qr_NotNull");
    // Filled per kind in VerificaObrigatorios, which turns each CODTAB into an item identifier.
    qr_NotNull->SQL().Add(QStringLiteral("SELECT CODTAB, DESCRT FROM TD_CRT WHERE USODET = :USODET AND NN_CRT = 'T'"));
    qr_Lista = new TZQuery(m_conexao, this);
    qr_Lista->Name = QStringLiteral("qr_Lista");
    // Reads the options of every list attribute of a kind at once. CriaItem picks out those of one
    // attribute, and the ORDLIS order decides how they appear in the editor.
    qr_Lista->SQL().Add(QStringLiteral("SELECT CODCRT, DESLES FROM TD_LCR"));
    qr_Lista->SQL().Add(QStringLiteral(" WHERE CODCRT IN (SELECT CODTAB FROM TD_CRT WHERE USODET = :USODET)"));
    qr_Lista->SQL().Add(QStringLiteral(" ORDER BY CODCRT, ORDLIS, CODTAB"));
}

TfrmCaraterizacaoCadastro::~TfrmCaraterizacaoCadastro() = default;

// ---------------------------------------------------------------------------------------
// The tree

void TfrmCaraterizacaoCadastro::MontaSqlEstrutura()
{
    const QString arvore = MontaSqlArvore(QStringLiteral("codtab,paidet,desdet,usodet,orddet"), QStringLiteral("td_det"),
                                          QStringLiteral("to_char(codtab)"), QStringLiteral("paidet"), QString(), false);
    TSqlAdd sql(qrDin_caract);
    sql.AdicionaLinha(QStringLiteral("SELECT 'F' AS MONTOU, X.* FROM ("));
    // The prefixes keep codes of the two tables apart in one column: node 12 becomes "012" and
    // attribute 12 becomes "112". PAIDET gets the "0" prefix in both halves of the union, because
    // a parent is a grouping node in either case.
    sql.AdicionaLinha(QStringLiteral("SELECT 0 AS GRUPO, '0'||TO_CHAR(D.CODTAB) AS CODTAB, '0'||TO_CHAR(D.PAIDET) AS PAIDET,"));
    sql.AdicionaLinha(QStringLiteral("       D.DESDET AS DESCRI, D.USODET, CAST(NULL AS VARCHAR(20)) AS MINCRT,"));
    sql.AdicionaLinha(QStringLiteral("       CAST(NULL AS VARCHAR(20)) AS MAXCRT, 0 AS DECCRT, CAST(NULL AS CHAR(1)) AS NN_CRT,"));
    sql.AdicionaLinha(QStringLiteral("       'F' AS EDITA, CAST(NULL AS CHAR(1)) AS TIPCRT, D.ORDDET, D.DESDET AS ORDTXT, D.CODTAB AS ORDCOD"));
    sql.AdicionaLinha(QStringLiteral("  FROM (") + arvore + QStringLiteral(") D"));
    sql.AdicionaLinha(QStringLiteral(" WHERE D.USODET = :USODET"));
    sql.AdicionaLinha(QStringLiteral("UNION ALL"));
    sql.AdicionaLinha(QStringLiteral("SELECT 1, '1'||TO_CHAR(C.CODTAB), '0'||TO_CHAR(C.CODDET), C.DESCRT, C.USODET, C.MINCRT,"));
    sql.AdicionaLinha(QStringLiteral("       C.MAXCRT, C.DECCRT, C.NN_CRT, 'T', C.TIPCRT, C.ORDCRT, C.DESCRT, C.CODTAB"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_CRT C"));
    sql.AdicionaLinha(QStringLiteral(" WHERE C.USODET = :USODET"));
    // GRUPO comes first so that the nodes precede the attributes, which lets most attributes find
    // their parent in the first pass of MontaEstrutura.
    sql.AdicionaLinha(QStringLiteral(") X ORDER BY GRUPO, ORDDET, ORDTXT, ORDCOD"));
}

QList<TfrmCaraterizacaoCadastro::Linha> TfrmCaraterizacaoCadastro::LeEstrutura()
{
    // The query is closed before its text is rebuilt, and the parameter is set only once the new
    // text is there. It is left open on return, because AtualizaValor ignores values while this
    // query is inactive.
    qrDin_caract->Close();
    MontaSqlEstrutura();
    qrDin_caract->ParamByName(QStringLiteral("USODET")).SetAsString(m_uso);
    qrDin_caract->Open();
    QList<Linha> linhas;
    const auto f = [this](const char* c) { return qrDin_caract->FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    for (qrDin_caract->First(); !qrDin_caract->Eof(); qrDin_caract->Next()) {
        Linha l;
        l.codigo = f("CODTAB");
        l.pai = f("PAIDET");
        l.descricao = qrDin_caract->FieldByName(QStringLiteral("DESCRI")).AsString();
        l.atributo = f("EDITA") == QLatin1String("T");
        l.tipo = f("TIPCRT");
        l.minimo = f("MINCRT");
        l.maximo = f("MAXCRT");
        // A null count becomes empty text. The number check treats empty and "0" alike: no
        // decimals allowed.
        l.decimais = qrDin_caract->FieldByName(QStringLiteral("DECCRT")).IsNull() ? QString() : f("DECCRT");
        l.obrigatorio = f("NN_CRT");
        linhas << l;
    }
    return linhas;
}

// Maps the attribute type to an editor; an unlisted type gets the plain text editor and a grouping
// node keeps ieGrupo. For lists, qr_Lista must be open for the current kind, which MontaEstrutura
// sees to.
void TfrmCaraterizacaoCadastro::CriaItem(const Linha& l, QTreeWidgetItem* pai)
{
    TTipoEditorInspetor tipo = ieGrupo;
    QStringList lista;
    if (l.atributo) {
        if (l.tipo == QLatin1String("L"))
            tipo = ieMarca;
        else if (l.tipo == QLatin1String("N"))
            tipo = ieNumero;
        else if (l.tipo == QLatin1String("D"))
            tipo = ieData;
        else if (l.tipo == QLatin1String("C"))
            tipo = ieLista;
        else
            tipo = ieTexto;
        if (tipo == ieLista) {
            // Drops the one-character prefix to get back the TD_CRT code, so "112" gives 12.
            const qint64 codigo = l.codigo.mid(1).toLongLong();
            for (qr_Lista->First(); !qr_Lista->Eof(); qr_Lista->Next())
                if (qr_Lista->FieldByName(QStringLiteral("CODCRT")).AsInteger() == codigo)
                    lista << qr_Lista->FieldByName(QStringLiteral("DESLES")).AsString();
        }
    }
    di_Caracterizacao->AdicionaItem(pai, l.codigo, l.descricao, tipo, lista);
}

void TfrmCaraterizacaoCadastro::MontaEstrutura(const QString& uso)
{
    // Must come first: a value confirmed here is stored through m_uso, m_chaves and m_valores,
    // which still describe the previous record. For the same reason the callers change m_chaves
    // only after this method returns.
    di_Caracterizacao->ConfirmaEdicao();
    m_uso = uso;
    di_Caracterizacao->Limpa();
    m_estrutura.clear();
    const QList<Linha> linhas = LeEstrutura();
    qr_Lista->Close();
    qr_Lista->ParamByName(QStringLiteral("USODET")).SetAsString(m_uso);
    qr_Lista->Open();
    for (const Linha& l : linhas)
        m_estrutura.insert(l.codigo, l);
    // Passes over the rows: a row goes under its parent once the parent is placed; a pass
    // that places nothing puts the first row left at the top level (its parent is not in
    // this kind's tree) and the passes go on.
    QVector<bool> montou(linhas.size(), false);
    // Items placed so far, by prefixed code, so that a later row can find its parent.
    QHash<QString, QTreeWidgetItem*> itens;
    int faltam = linhas.size();
    // Ends for any input, since each turn places at least one row. Two nodes that name each other
    // as parent are covered too: the first goes to the top level and the next pass puts the second
    // under it.
    while (faltam > 0) {
        bool colocou = false;
        for (int i = 0; i < linhas.size(); ++i) {
            if (montou[i])
                continue;
            const Linha& l = linhas[i];
            QTreeWidgetItem* pai = nullptr;
            // A parent of just "0" is the prefix with no code behind it, meaning the row has no
            // parent.
            if (!l.pai.isEmpty() && l.pai != QLatin1String("0")) {
                pai = itens.value(l.pai);
                if (!pai)
                    continue;
            }
            CriaItem(l, pai);
            // The new item is picked up as the last child of its parent, or the last top-level
            // item, so this depends on AdicionaItem appending at the end.
            QTreeWidgetItem* item = pai ? pai->child(pai->childCount() - 1)
                                        : di_Caracterizacao->topLevelItem(di_Caracterizacao->topLevelItemCount() - 1);
            itens.insert(l.codigo, item);
            if (pai)
                pai->setExpanded(true);
            montou[i] = true;
            colocou = true;
            --faltam;
        }
        if (!colocou)
            for (int i = 0; i < linhas.size(); ++i)
                if (!montou[i]) {
                    CriaItem(linhas[i], nullptr);
                    itens.insert(linhas[i].codigo,
                                 di_Caracterizacao->topLevelItem(di_Caracterizacao->topLevelItemCount() - 1));
                    montou[i] = true;
                    --faltam;
                    // Only one row is moved to the top level per stalled pass. Its own children
                    // can then find it in the next pass instead of being scattered over the top
                    // level as well.
                    break;
                }
    }
    qr_Lista->Close();
    ExpandeTudo(LeExpandido());
}

// Applies the state and stores it in one step, so a call from code changes the state the next tree
// opens with just as a click does.
void TfrmCaraterizacaoCadastro::ExpandeTudo(bool expandir)
{
    di_Caracterizacao->ExpandeTudo(expandir);
    GravaExpandido(expandir);
}

bool TfrmCaraterizacaoCadastro::LeExpandido() { return TIniFile(ObtemArquivoIni()).ReadBool(Secao, Chave, true); }

void TfrmCaraterizacaoCadastro::GravaExpandido(bool expandido)
{
    TIniFile ini(ObtemArquivoIni());
    ini.WriteBool(Secao, Chave, expandido);
}

// ---------------------------------------------------------------------------------------
// Loading a record

void TfrmCaraterizacaoCadastro::AbreValores(TZQuery* q, const QStringList& chaves)
{
    // Pending rows of the record shown before are dropped here, so a host that wants them must
    // call Grava before it loads another record into the same query.
    if (q->Active() && q->UpdatesPending())
        q->CancelUpdates();
    q->Close();
    q->SetFiltered(false);
    // Names and values are paired by position: chaves[0] takes m_chaves[0], and so on. The caller
    // must therefore fill m_chaves first and list the names in the same order. For the grade only
    // two names are passed, and colour and size are left to the filter.
    for (int i = 0; i < chaves.size(); ++i)
        q->ParamByName(chaves[i]).SetAsString(m_chaves[i]);
    q->Open();
    m_valores = q;
}

void TfrmCaraterizacaoCadastro::CarregaProduto(const QString& filmat, const QString& codmat)
{
    MontaEstrutura(QStringLiteral("P"));
    m_chaves[0] = filmat;
    m_chaves[1] = codmat;
    m_chaves[2] = m_chaves[3] = QString();
    AbreValores(qr_Pro, {QStringLiteral("FILMAT"), QStringLiteral("CODMAT")});
    MostraValores();
}

void TfrmCaraterizacaoCadastro::CarregaGrade(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    MontaEstrutura(QStringLiteral("G"));
    m_chaves[0] = filmat;
    m_chaves[1] = codmat;
    m_chaves[2] = QString::number(codcor);
    m_chaves[3] = QString::number(codtam);
    // The same product keeps the pending values of its other items.
    if (!qr_gra->Active() || qr_gra->ParamByName(QStringLiteral("FILMAT")).AsString() != filmat
        || qr_gra->ParamByName(QStringLiteral("CODMAT")).AsString() != codmat)
        AbreValores(qr_gra, {QStringLiteral("FILMAT"), QStringLiteral("CODMAT")});
    // The filter reads m_chaves each time it runs. When the previous item left it switched on,
    // Refiltra is what makes it look at the new colour and size.
    qr_gra->SetFiltered(true);
    qr_gra->Refiltra();
    // Needed even though AbreValores sets it: that call is skipped when the product is unchanged,
    // and m_valores may point to another kind's query by then.
    m_valores = qr_gra;
    MostraValores();
}

void TfrmCaraterizacaoCadastro::CarregaParceiro(const QString& filcli, const QString& codcli)
{
    MontaEstrutura(QStringLiteral("C"));
    m_chaves[0] = filcli;
    m_chaves[1] = codcli;
    m_chaves[2] = m_chaves[3] = QString();
    AbreValores(qr_cli, {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")});
    MostraValores();
    if (LeExpandido())
        ExpandeTudo(false);
}

void TfrmCaraterizacaoCadastro::CarregaEndereco(const QString& filcli, const QString& codcli, const QString& filend,
                                                int numend)
{
    MontaEstrutura(QStringLiteral("E"));
    m_chaves[0] = filcli;
    m_chaves[1] = codcli;
    m_chaves[2] = filend;
    m_chaves[3] = QString::number(numend);
    AbreValores(qr_End, {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("FILEND"), QStringLiteral("NUMEND")});
    MostraValores();
}

// Needs m_valores set and the tree already built. Rows whose attribute has no item in the tree are
// passed over.
void TfrmCaraterizacaoCadastro::MostraValores()
{
    TZQuery& q = *m_valores;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString id = QStringLiteral("1") + QString::number(q.FieldByName(QStringLiteral("CODCRT")).AsInteger());
        const QString valor = q.FieldByName(QStringLiteral("DESCRT")).AsString();
        // A stored date that does not read as one is not shown.
        QDate data;
        QString erro;
        // For an unknown id, value() returns an empty Linha, so the type test simply fails and the
        // row goes on to the item lookup.
        if (m_estrutura.value(id).tipo == QLatin1String("D") && !valor.isEmpty()
            && !LeDataCaracterizacao(valor, data, erro))
            continue;
        if (QTreeWidgetItem* item = di_Caracterizacao->ItemPorIdentificador(id))
            di_Caracterizacao->DefineTexto(item, valor);
    }
}

// ---------------------------------------------------------------------------------------
// Taking a value

void TfrmCaraterizacaoCadastro::PreencheChave()
{
    TZQuery& q = *m_valores;
    const auto define = [&q](const char* campo, const QVariant& v) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); };
    if (m_uso == QLatin1String("C") || m_uso == QLatin1String("E")) {
        define("FILCLI", m_chaves[0]);
        define("CODCLI", m_chaves[1]);
        if (m_uso == QLatin1String("E")) {
            define("FILEND", m_chaves[2]);
            define("NUMEND", m_chaves[3].toInt());
        }
    } else {
        define("FILMAT", m_chaves[0]);
        define("CODMAT", m_chaves[1]);
        if (m_uso == QLatin1String("G")) {
            define("CODCOR", m_chaves[2].toInt());
            define("CODTAM", m_chaves[3].toInt());
        }
    }
}

// The value row of the attribute gets the value; without one a row is added when asked.
void TfrmCaraterizacaoCadastro::DefineValor(const QString& codigo, const Linha& l, const QString& valor, bool acrescenta)
{
    TZQuery& q = *m_valores;
    const qint64 codcrt = codigo.toLongLong();
    // In the grade query the same CODCRT can occur once per item. The filter set by CarregaGrade
    // is what keeps this search within the current item.
    if (q.Locate(QStringLiteral("CODCRT"), codcrt)) {
        q.Edit();
    } else {
        // Used for a refused value: an existing row is emptied, but no empty row is created for an
        // attribute that had none.
        if (!acrescenta)
            return;
        q.Append();
        PreencheChave();
        q.FieldByName(QStringLiteral("CODCRT")).SetValue(codcrt);
        q.FieldByName(QStringLiteral("TIPCRT")).SetValue(l.tipo);
        q.FieldByName(QStringLiteral("USODET")).SetValue(m_uso);
    }
    q.FieldByName(QStringLiteral("DESCRT")).SetValue(valor);
    q.Post();
}

void TfrmCaraterizacaoCadastro::AtualizaValor(QTreeWidgetItem* item)
{
    // m_atualizando stops re-entry: the message box, the text change and the focus change below
    // can raise the inspector's signals again while the first call is still running.
    if (m_atualizando || !item || !qrDin_caract->Active() || !m_valores || !m_valores->Active())
        return;
    const QString id = TInspetorDados::Identificador(item);
    // Grouping nodes and unknown items hold no value and are ignored.
    const auto it = m_estrutura.constFind(id);
    if (it == m_estrutura.constEnd() || !it->atributo)
        return;
    m_atualizando = true;
    // l refers to an entry inside m_estrutura, so the tree must not be rebuilt before the last
    // DefineValor below.
    const Linha& l = *it;
    const QString codigo = id.mid(1);
    const TValorCaracterizacao r =
        ValidaValorCaracterizacao({l.descricao, l.tipo, l.minimo, l.maximo, l.decimais}, TInspetorDados::Texto(item));
    // Keeps the user on the item, with the value column current. Focus is set only if the
    // inspector can take it.
    const auto fica = [this, item] {
        di_Caracterizacao->PermaneceNoItem();
        di_Caracterizacao->setCurrentItem(item, 1);
        if (di_Caracterizacao->isVisible() && di_Caracterizacao->isEnabled())
            di_Caracterizacao->setFocus();
    };
    // A refusal also clears what was stored before. With "10" in the row and a rejected "abc"
    // typed over it, both the item and the pending row end up empty.
    if (!r.aceito) {
        MostraMensagem(r.erro, QStringLiteral("Erro"), 0);
        di_Caracterizacao->DefineTexto(item, QString());
        fica();
        DefineValor(codigo, l, QString(), false);
        m_atualizando = false;
        return;
    }
    if (r.avisoPrecisao)
        MostraMensagem(QString::fromUtf8(AvisoPrecisaoCaracterizacao), QStringLiteral("Aviso"), 0);
    // The value may have been cut to the allowed decimals, so the item is rewritten to show
    // exactly what DefineValor stores.
    if (r.marcaDecimal) {
        fica();
        di_Caracterizacao->DefineTexto(item, r.valor);
    }
    DefineValor(codigo, l, r.valor, true);
    m_atualizando = false;
}

// ---------------------------------------------------------------------------------------
// Check and write

QString TfrmCaraterizacaoCadastro::VerificaObrigatorios()
{
    // Takes the text of an open editor first, otherwise a mandatory value just typed would be
    // reported as missing.
    di_Caracterizacao->ConfirmaEdicao();
    if (m_uso.isEmpty())
        return QString();
    qr_NotNull->Close();
    qr_NotNull->ParamByName(QStringLiteral("USODET")).SetAsString(m_uso);
    qr_NotNull->Open();
    QString faltam;
    for (qr_NotNull->First(); !qr_NotNull->Eof(); qr_NotNull->Next()) {
        // The test looks at the text shown in the tree, not at the value query. An attribute that
        // has no item counts as missing.
        const QTreeWidgetItem* item = di_Caracterizacao->ItemPorIdentificador(
            QStringLiteral("1") + QString::number(qr_NotNull->FieldByName(QStringLiteral("CODTAB")).AsInteger()));
        if (!item || TInspetorDados::Texto(item).trimmed().isEmpty())
            faltam += QStringLiteral("O campo ") + qr_NotNull->FieldByName(QStringLiteral("DESCRT")).AsString()
                + QStringLiteral(" é obrigatório.\r\n");
    }
    qr_NotNull->Close();
    return faltam;
}

void TfrmCaraterizacaoCadastro::AjustaChave(const QString& chave1, const QString& chave2)
{
    if (m_chaves[0] == chave1 && m_chaves[1] == chave2)
        return;
    // The keys change even if nothing is pending, because PreencheChave uses them for rows
    // appended later.
    m_chaves[0] = chave1;
    m_chaves[1] = chave2;
    if (!AlteracoesPendentes())
        return;
    TZQuery& q = *m_valores;
    const bool cliente = m_uso == QLatin1String("C") || m_uso == QLatin1String("E");
    const QString c1 = cliente ? QStringLiteral("FILCLI") : QStringLiteral("FILMAT");
    const QString c2 = cliente ? QStringLiteral("CODCLI") : QStringLiteral("CODMAT");
    const bool filtrado = q.Filtered();
    // With the filter on, only the current grade item's rows would get the new key; the rows of
    // the product's other items would keep the old one.
    q.SetFiltered(false);
    // Only inserted rows are changed. Rows read from the database keep the key they are stored
    // under.
    for (q.First(); !q.Eof(); q.Next())
        if (q.UpdateStatus() == TZUpdateStatus::usInserted) {
            q.Edit();
            q.FieldByName(c1).SetValue(chave1);
            q.FieldByName(c2).SetValue(chave2);
            q.Post();
        }
    q.SetFiltered(filtrado);
    // CarregaGrade compares these parameters with the product it is asked for. Without the new key
    // here it would take the same product for another one, reopen the query and drop the pending
    // rows.
    if (m_valores == qr_gra) {
        qr_gra->ParamByName(QStringLiteral("FILMAT")).SetAsString(chave1);
        qr_gra->ParamByName(QStringLiteral("CODMAT")).SetAsString(chave2);
    }
}

bool TfrmCaraterizacaoCadastro::AlteracoesPendentes() const
{
    return m_valores && m_valores->Active() && m_valores->UpdatesPending();
}

void TfrmCaraterizacaoCadastro::DescartaPendentes()
{
    // The values shown go with them (an open editor is closed without handing its text over).
    m_valores = nullptr;
    // m_valores is null by now, so AtualizaValor returns at once if clearing the tree raises a
    // signal.
    di_Caracterizacao->Limpa();
    // Covers all four queries, since a frame that has shown several kinds may hold pending rows
    // outside the current one. Closing qr_gra also forces the next CarregaGrade to read again.
    for (TZQuery* q : {qr_Pro, qr_gra, qr_cli, qr_End}) {
        if (q->Active() && q->UpdatesPending())
            q->CancelUpdates();
        q->Close();
        q->SetFiltered(false);
    }
    m_valores = nullptr;
}

void TfrmCaraterizacaoCadastro::Grava()
{
    di_Caracterizacao->ConfirmaEdicao();
    if (!AlteracoesPendentes())
        return;
    TZQuery& q = *m_valores;
    // The rows every grade item of the product holds are written, the filter's hidden too.
    const bool filtrado = q.Filtered();
    q.SetFiltered(false);
    // Restores the filter on every way out, including an exception from ApplyUpdates. It is
    // declared before the transaction scope and so destroyed after it, which means the filter is
    // still off while that scope ends.
    struct Filtro {
        TZQuery& q;
        bool filtrado;
        ~Filtro() { q.SetFiltered(filtrado); }
    } volta{q, filtrado};
    TTransacaoEscopo t(q.Connection());
    const bool propria = t.Abriu();
    // An exception here skips CommitUpdates, so the rows remain pending and Grava can be called
    // again.
    q.ApplyUpdates();
    t.Commit();
    // Inside the caller's transaction the rows stay pending until its commit
    // (ConfirmaGravacao).
    if (propria)
        q.CommitUpdates();
}

// Does nothing if Grava ran in its own transaction, as no row is pending then. If a host leaves
// this call out after its commit, the rows still count as pending and the next Grava sends them
// again.
void TfrmCaraterizacaoCadastro::ConfirmaGravacao()
{
    if (AlteracoesPendentes())
        m_valores->CommitUpdates();
}
