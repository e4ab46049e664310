/*
 * Resolves a typed product code and, when it does not name one grade item, lets the buyer fill a
 * colour by size matrix of quantities. DigitaGrade drives the whole path: the supplier's
 * reference, then Busca, then either the single item found or MontaMatriz followed by the modal
 * window. That order is needed, because the window's constructor builds its columns from the
 * fields MontaMatriz put in qrDin_Grid, and OkClick looks the references up in qrDin_Consulta. A
 * null cell means that colour and size do not exist, while 0 means nothing was typed; the colours
 * and the read-only state rest on that difference.
 */
#include "ZVFDigitacaoAtacado.h"

#include "ZVCGrade.h"
#include "ZVFLCPMR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Must stay equal to the text the search SQL puts in REFPRO when there is no reference, since
// DigitaGrade compares the two to tell a real grade item from a bare product.
const QString SemNome = QStringLiteral("<...>");
QString Campo(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); }
} // namespace

// The queries get their texts here and are opened later by Busca and MontaMatriz. They are
// children of this object, which frees them.
TdmDigitacaoAtacado::TdmDigitacaoAtacado(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmDigitacaoAtacado"));
    const auto nova = [this](const char* nome) {
        auto* q = new TZQuery(m_conexao, this);
        q->setObjectName(QString::fromLatin1(nome));
        return q;
    };
    qrDin_Busca = nova("qrDin_Busca");
    // A product found by a base reference or its code: its single grade item, or none
    // (colour and size -9) when it has several.
    const QString unico = QStringLiteral(
        "SELECT %1, PRO.FILMAT, PRO.CODMAT,"
        "       CASE WHEN (SELECT COUNT(*) FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) = 1"
        "            THEN (SELECT G.REFPRO FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) END AS REFPRO,"
        "       CASE WHEN (SELECT COUNT(*) FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) = 1"
        "            THEN (SELECT G.CODCOR FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) ELSE -9 END AS CODCOR,"
        "       CASE WHEN (SELECT COUNT(*) FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) = 1"
        "            THEN (SELECT G.CODTAM FROM ZV_GRA G WHERE G.FILMAT = PRO.FILMAT AND G.CODMAT = PRO.CODMAT) ELSE -9 END AS CODTAM"
        "  FROM ZV_PRO PRO WHERE %2");
    // Sources 2 and 4 share one text, where %1 is the rank and %2 the condition. Its count test
    // keeps the subqueries from giving more than one value. A product with several grade items
    // comes out of them as one row with colour and size -9 and the reference '<...>'. When the
    // same grade item matches by REFPRO and by EAN, it enters with ranks 1 and 3 and leaves as one
    // row with rank 1.
    qrDin_Busca->SQL().Assign(
        // A grade item found by several sources is one row, in the place of its first source.
        {QStringLiteral("SELECT MIN(B.ORDEM) AS ORDEM, B.FILMAT, B.CODMAT, COALESCE(NULLIF(TRIM(B.REFPRO), ''), '<...>') AS REFPRO,"),
         QStringLiteral("       B.CODCOR, B.CODTAM,"),
         QStringLiteral("       PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT, PRO.REFBAS,"),
         QStringLiteral("       COALESCE(DIV.NOMITE, DIV.NOMEXT, '<...>') AS NOMCOR, COALESCE(SUB.NOMITE, SUB.NOMEXT, '<...>') AS NOMTAM"),
         QStringLiteral("  FROM (SELECT 1 AS ORDEM, GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM"),
         QStringLiteral("          FROM ZV_GRA GRA WHERE GRA.REFPRO = :CODIGO"),
         QStringLiteral("        UNION ALL ") + unico.arg(QStringLiteral("2 AS ORDEM"), QStringLiteral("PRO.REFBAS = :CODIGO")),
         QStringLiteral("        UNION ALL"),
         QStringLiteral("        SELECT 3, EAN.FILMAT, EAN.CODMAT, GRA.REFPRO, EAN.CODCOR, EAN.CODTAM"),
         QStringLiteral("          FROM ZV_EAN EAN LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT"),
         QStringLiteral("                                            AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM"),
         QStringLiteral("         WHERE EAN.CODEAN = :CODIGO"),
         QStringLiteral("        UNION ALL ") + unico.arg(QStringLiteral("4"), QStringLiteral("TRIM(PRO.CODMAT) = TRIM(:CODIGO)")),
         QStringLiteral("       ) B"),
         QStringLiteral(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = B.FILMAT AND PRO.CODMAT = B.CODMAT"),
         QStringLiteral(" CROSS JOIN ZV_CFG CFG"),
         QStringLiteral("  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(B.CODCOR AS VARCHAR(10))"),
         QStringLiteral("  LEFT JOIN ZV_SUB SUB ON SUB.CODITE = CAST(B.CODTAM AS VARCHAR(10))"),
         QStringLiteral(" WHERE NOT (B.FILMAT = COALESCE(CFG.FILMAT_AUX, '000') AND B.CODMAT = COALESCE(CFG.CODMAT_AUX, ''))"),
         QStringLiteral(" GROUP BY B.FILMAT, B.CODMAT, B.REFPRO, B.CODCOR, B.CODTAM, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT, PRO.REFBAS,"),
         QStringLiteral("          DIV.NOMITE, DIV.NOMEXT, SUB.NOMITE, SUB.NOMEXT"),
         QStringLiteral(" ORDER BY MIN(B.ORDEM), B.CODCOR, B.CODTAM")});
    qrTitulo = nova("qrTitulo");
    qrTitulo->SQL().Assign({QStringLiteral("SELECT DISTINCT IPR.ITESUB, IPR.CODTAM, IPR.FATCON, IPR.ORDSUB FROM TV_IPR IPR"),
                            QStringLiteral(" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT"),
                            QStringLiteral(" ORDER BY IPR.ORDSUB, IPR.CODTAM")});
    qrDin_Consulta = nova("qrDin_Consulta");
    qrDin_Consulta->SQL().Assign({QStringLiteral("SELECT IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.ITEDIV, IPR.DESMAT, IPR.ESPMAT"),
                                  QStringLiteral("  FROM TV_IPR IPR WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT")});
    qrDin_Grid = new TVirtualTable(this);
    qrDin_Grid->setObjectName(QStringLiteral("qrDin_Grid"));
}

void TdmDigitacaoAtacado::Busca(const QString& codigo)
{
    qrDin_Busca->Close();
    qrDin_Busca->ParamByName(QStringLiteral("CODIGO")).SetAsString(codigo);
    qrDin_Busca->Open();
}

// Rebuilds the matrix for one product: the queries are opened, the grid's fields are defined anew
// and then one row is appended per colour. It must run before the window is created, because the
// window reads the fields once.
void TdmDigitacaoAtacado::MontaMatriz(const QString& filmat, const QString& codmat)
{
    for (TZQuery* q : {qrTitulo, qrDin_Consulta}) {
        q->Close();
        q->ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
        q->ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
        q->Open();
    }
    // Colours by their order in the division table.
    TZQuery cores(m_conexao);
    cores.SQL().Assign({QStringLiteral("SELECT IPR.CODCOR, MIN(IPR.ITEDIV) AS ITEDIV, MIN(DIV.ORDDIV) AS ORDDIV FROM TV_IPR IPR"),
                        QStringLiteral("  LEFT JOIN ZV_DIV DIV ON DIV.CODITE = CAST(IPR.CODCOR AS VARCHAR(10))"),
                        QStringLiteral(" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT"),
                        QStringLiteral(" GROUP BY IPR.CODCOR ORDER BY MIN(DIV.ORDDIV), IPR.CODCOR")});
    cores.ParamByName(QStringLiteral("FILMAT")).SetAsString(filmat);
    cores.ParamByName(QStringLiteral("CODMAT")).SetAsString(codmat);
    cores.Open();

    qrDin_Grid->Close();
    // The size columns differ from product to product, so the former fields are dropped while the
    // table is closed and must be complete before it opens.
    qrDin_Grid->LimpaCampos();
    qrDin_Grid->AdicionaCampo(QStringLiteral("CODCOR"), QMetaType::LongLong).Visible = false;
    qrDin_Grid->AdicionaCampo(QStringLiteral("ITEDIV"), QMetaType::QString, 60).DisplayLabel = QStringLiteral(" ");
    QStringList tamanhos;
    for (qrTitulo->First(); !qrTitulo->Eof(); qrTitulo->Next()) {
        const QString campo = QStringLiteral("T_") + Campo(qrTitulo, "CODTAM").trimmed();
        // The DISTINCT of qrTitulo also covers ITESUB, FATCON and ORDSUB, so one size can come
        // more than once. The first one gives the column its place and title, and the repeats are
        // skipped.
        if (tamanhos.contains(campo))
            continue;
        tamanhos << campo;
        TZField& f = qrDin_Grid->AdicionaCampo(campo, QMetaType::Double);
        f.DisplayLabel = Campo(qrTitulo, "ITESUB");
        ConfiguraCampoNumerico(&f, 12, 2, false, 0);
    }
    qrDin_Grid->Open();
    for (cores.First(); !cores.Eof(); cores.Next()) {
        qrDin_Grid->Append();
        qrDin_Grid->FieldByName(QStringLiteral("CODCOR")).SetValue(cores.FieldByName(QStringLiteral("CODCOR")).Value());
        qrDin_Grid->FieldByName(QStringLiteral("ITEDIV")).SetAsString(cores.FieldByName(QStringLiteral("ITEDIV")).AsString());
        // Writes 0 where the grade item exists and leaves the other cells null. With colour 1 in
        // sizes 10 and 12 and colour 2 in size 10, the second row keeps T_12 null. The field name
        // must be built as in the loop above, trimmed code included.
        for (qrDin_Consulta->First(); !qrDin_Consulta->Eof(); qrDin_Consulta->Next())
            if (Campo(qrDin_Consulta, "CODCOR") == cores.FieldByName(QStringLiteral("CODCOR")).AsString())
                qrDin_Grid->FieldByName(QStringLiteral("T_") + Campo(qrDin_Consulta, "CODTAM").trimmed()).SetAsFloat(0);
        qrDin_Grid->Post();
    }
    qrDin_Grid->First();
}

TfrmDigitacaoAtacado::TfrmDigitacaoAtacado(TdmDigitacaoAtacado* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDigitacaoAtacado"));
    setWindowTitle(QStringLiteral("Digitação Para Atacado"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    lbDESMAT = new QLabel(this);
    lbESPMAT = new QLabel(this);
    raiz->addWidget(lbDESMAT);
    raiz->addWidget(lbESPMAT);
    grMatriz = new TZGrade(this);
    grMatriz->setObjectName(QStringLiteral("grMatriz"));
    // The rows are the product's colours, so the user may neither add nor remove one.
    grMatriz->AllowInsert = false;
    grMatriz->AllowDelete = false;
    QStringList colunas{QStringLiteral("ITEDIV\t20\t \tT")};
    for (int i = 0; i < m_dm->qrDin_Grid->FieldCount(); ++i) {
        const TZField& f = m_dm->qrDin_Grid->Fields(i);
        if (f.FieldName().startsWith(QLatin1String("T_")))
            colunas << f.FieldName() + QStringLiteral("\t14\t") + f.DisplayLabel + QStringLiteral("\tF");
    }
    grMatriz->SetSelected(colunas);
    grMatriz->SetDataSet(m_dm->qrDin_Grid);
    // Cells that are no grade item: button face, black text.
    grMatriz->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& aparencia) {
        if (!campo.startsWith(QLatin1String("T_")))
            return;
        // RecNo counts from 1 and CelulaExiste from 0, so record 1 is row 0.
        if (!CelulaExiste(m_dm->qrDin_Grid->RecNo() - 1, campo)) {
            aparencia.fundo = palette().color(QPalette::Button);
            aparencia.texto = Qt::black;
        }
    };
    raiz->addWidget(grMatriz);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    btOk = new QPushButton(QStringLiteral("  O&K"), this);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btOk, btCancelar}) {
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    raiz->addLayout(barra);
    connect(btOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The read-only state belongs to a field and not to a cell, so it has to be set again at each
    // move of the selection.
    connect(grMatriz->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AjustaCelula(); });
    // An emptied cell counts 0.
    for (int i = 0; i < m_dm->qrDin_Grid->FieldCount(); ++i) {
        TZField& f = m_dm->qrDin_Grid->Fields(i);
        if (f.FieldName().startsWith(QLatin1String("T_")))
            f.OnChange = [](TZField& campo) {
                // A null would make the cell look like a missing grade item: CelulaExiste would
                // answer false and the cell would turn grey and locked.
                if (campo.IsNull())
                    campo.SetAsFloat(0);
            };
    }
    AjustaCelula();
}

// Rows count from 0. A negative row or an unknown field name answers false.
bool TfrmDigitacaoAtacado::CelulaExiste(int linha, const QString& campo) const
{
    TZQuery* m = m_dm->qrDin_Grid;
    const int indice = m->IndiceCampo(campo);
    if (linha < 0 || indice < 0)
        return false;
    return m->ValorLinha(linha, indice).isValid() && !m->ValorLinha(linha, indice).isNull();
}

void TfrmDigitacaoAtacado::AjustaCelula()
{
    TZQuery* m = m_dm->qrDin_Grid;
    if (!m->Active())
        return;
    // The cell the grid moves to (the dataset follows the row only afterwards).
    const QString campo = grMatriz->CampoSelecionado();
    // Before the grid has a current cell the dataset's own record is used, again moved from base 1
    // to base 0.
    const int linha = grMatriz->currentIndex().isValid() ? grMatriz->currentIndex().row() : m->RecNo() - 1;
    for (int i = 0; i < m->FieldCount(); ++i) {
        TZField& f = m->Fields(i);
        if (f.FieldName().startsWith(QLatin1String("T_")))
            f.ReadOnly = !(f.FieldName() == campo && !m->IsEmpty() && CelulaExiste(linha, campo));
    }
    m->FieldByName(QStringLiteral("ITEDIV")).ReadOnly = true;
}

void TfrmDigitacaoAtacado::OkClick()
{
    TZQuery* m = m_dm->qrDin_Grid;
    // Posts the row still being typed before the rows are read by index.
    m->CheckBrowseMode();
    m_resultado.clear();
    bool algum = false;
    for (int linha = 0; linha < m->RecordCount(); ++linha) {
        const QString cor = m->ValorLinha(linha, m->IndiceCampo(QStringLiteral("CODCOR"))).toString();
        for (int i = 0; i < m->FieldCount(); ++i) {
            const QString campo = m->Fields(i).FieldName();
            if (!campo.startsWith(QLatin1String("T_")))
                continue;
            // A null cell reads as 0 here, so the missing grade items fall out together with the
            // cells left at 0.
            const double qtd = m->ValorLinha(linha, i).toDouble();
            if (qtd <= 0)
                continue;
            QString referencia;
            TZQuery* c = m_dm->qrDin_Consulta;
            for (c->First(); !c->Eof(); c->Next())
                if (Campo(c, "CODCOR").trimmed() == cor.trimmed() && QStringLiteral("T_") + Campo(c, "CODTAM").trimmed() == campo)
                    referencia = Campo(c, "REFPRO");
            // With 15 significant digits the quantity stays plain: the default of 6 would write
            // 1234567 as 1.23457e+06. The point is then changed to the decimal comma.
            m_resultado << referencia + QLatin1Char(';') + QString::number(qtd, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','))
                               + QLatin1Char(';');
            algum = true;
        }
    }
    // With no quantity typed the window closes as cancelled, which DigitaGrade answers as nothing.
    if (algum)
        accept();
    else
        reject();
}

void TfrmDigitacaoAtacado::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        btOk->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btCancelar->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// `codigo` goes in and out: it is replaced by the reference when one item is settled, and stays as
// typed when the matrix is used or nothing is found.
std::optional<QStringList> TfrmDigitacaoAtacado::DigitaGrade(QString& codigo, const QString& filfor, const QString& codfor,
                                                            const QString& tipfor, QWidget* pai)
{
    // 1. The supplier's own reference.
    {
        // The search works on a copy, so a failed search leaves `codigo` as typed for the steps
        // below.
        QString referencia = codigo;
        TFrmBuscaProdRef busca(pai);
        if (busca.LocalizaReferenciaFornecedor(referencia, filfor, codfor, tipfor)) {
            codigo = referencia;
            return QStringList{QString()};
        }
    }
    TdmDigitacaoAtacado dm;
    // 2.
    dm.Busca(codigo);
    TZQuery* b = dm.qrDin_Busca;
    if (b->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum produto foi encontrado com este código!"), QStringLiteral("Aviso"), 1);
        return std::nullopt;
    }
    // 3. One grade item.
    b->First();
    // One row is not enough to settle the item. A product with several grade items found by its
    // code is also one row, but it carries the placeholder reference and goes on to the matrix.
    if (b->RecordCount() == 1 && Campo(b, "REFPRO") != SemNome) {
        codigo = Campo(b, "REFPRO");
        return QStringList{QString()};
    }
    // 4. The matrix of the first product found.
    dm.MontaMatriz(Campo(b, "FILMAT"), Campo(b, "CODMAT"));
    TfrmDigitacaoAtacado janela(&dm, pai);
    janela.lbDESMAT->setText(Campo(b, "DESMAT"));
    janela.lbESPMAT->setText(Campo(b, "ESPMAT"));
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.Resultado();
}
