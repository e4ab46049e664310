// The product window's other header editors: department, classes with the fuel's ANP code,
// purpose, origin, classification, picture group, contract and the service suggestion on
// "&Características"; gift, seasonality, label, XYZ and ABC classes, assembly, business
// unit, controlled-product list, document type, rounding, production, commercial rule,
// service level, stock control at sale, creation date, the switches and the online-store
// title and discount on "C&omplementos"; the observation memo on its own tab. Each is bound
// to its column of the product; the rules below are the ones a value has beyond its column.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCLA.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUProduto.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

namespace {

// The three backgrounds show state only: white for a free editor, the button colour for a locked
// one, the tool-tip colour for a value the user is expected to fill. The rules below call
// setEnabled separately from the painting.
const QString Branco = QStringLiteral("background-color: white;");
const QString Cinza = QStringLiteral("background-color: palette(button);");
const QString Obrigatorio = QStringLiteral("background-color: palette(tool-tip-base);");

// Two parallel lists: itens[i] is the text on screen and valores[i] the code that goes to the
// column. Both must have the same length, because the loops count over itens and read valores at
// the same index.
struct Lista {
    QStringList itens, valores;
};

// A domain list (inactive rows marked) as texts and stored codes; `vazio` puts an empty
// first item, which clears the column.
Lista ListaDominio(int indice, bool vazio = false, const QString& filtro = QString())
{
    const TZEditorColuna e = EditorDominio(indice, vazio, filtro);
    return Lista{e.itens, e.valores};
}

// INITCAP(LOWER(texto)): every word with a capital first letter.
QString Capitaliza(const QString& texto)
{
    // Everything is lowered first, so capitals inside a word are lost: "LINHA DE-PRODUTO" becomes
    // "Linha De-Produto".
    QString s = texto.toLower();
    bool inicio = true;
    for (QChar& c : s) {
        // A digit also opens a word and uses up its capital, so "2a" stays "2a". Any other
        // character, such as a space or a hyphen, makes the next letter a capital.
        if (c.isLetterOrNumber()) {
            if (inicio)
                c = c.toUpper();
            inicio = false;
        } else {
            inicio = true;
        }
    }
    return s;
}

// Callers test Active() before they come here, since the column is read from the current row of
// the query.
QString T(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

// The function-local static is built on first use, so the chooser can be set at any moment of the
// start-up. It comes back by reference because DefineEscolhaImagemProduto assigns through it.
TEscolhaImagemProduto& EscolhaImagem()
{
    static TEscolhaImagemProduto escolha;
    return escolha;
}

// Runs an action on a double click of a control.
class TDuploClique : public QObject {
public:
    // The filter is a child of the control it watches, so the control deletes it. That is why it
    // can be created with new and its pointer dropped.
    TDuploClique(QWidget* controle, std::function<void()> acao) : QObject(controle), m_acao(std::move(acao))
    {
        controle->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseButtonDblClick)
            m_acao();
        // False lets the event go on to the control, so the filter only listens and takes nothing
        // away from it.
        return false;
    }

private:
    std::function<void()> m_acao;
};

// Shows the picture of a file; false (and an empty picture) when there is no file or it
// cannot be read. Nothing is said on screen: the failure goes to the error log.
bool CarregaImagem(QLabel* imagem, const QString& arquivo)
{
    // Cleared before any test, so a failure never leaves the previous product's picture on screen.
    imagem->clear();
    // A blank path or a missing file is an ordinary case and returns without a log entry; only a
    // file that exists and cannot be decoded is logged.
    if (arquivo.trimmed().isEmpty() || !QFileInfo::exists(arquivo))
        return false;
    QPixmap figura;
    if (!figura.load(arquivo)) {
        GravaLogErro(QStringLiteral("Imagem não pôde ser lida: ") + arquivo, QStringLiteral("Cadastro de Produtos"),
                     QStringLiteral("frmProduto"));
        return false;
    }
    imagem->setPixmap(figura);
    return true;
}

// Makers of the header's controls bound to a column of the product.
auto ComboDoProduto(TZQuery* pro)
{
    // The control is taken as a reference to the pointer, so the maker fills the window's own
    // field. The query pointer is captured by value and stays valid after this function returns.
    return [pro](QComboBox*& c, const char* nome, QWidget* pai, const char* campo, const Lista& lista) {
        c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        VinculaCampo(c, pro, QString::fromLatin1(campo))->DefineValoresCombo(lista.itens, lista.valores);
    };
}

auto MarcaDoProduto(TZQuery* pro)
{
    return [pro](QCheckBox*& k, const char* nome, const QString& rotulo, QWidget* pai, const char* campo) {
        k = new QCheckBox(rotulo, pai);
        k->setObjectName(QString::fromLatin1(nome));
        VinculaCampo(k, pro, QString::fromLatin1(campo));
    };
}

auto EditDoProduto(TZQuery* pro)
{
    // A null campo makes an edit with no binding. The classification edits and the store title use
    // this, since their values are shown and written by their own handlers.
    return [pro](QLineEdit*& e, const char* nome, QWidget* pai, const char* campo) {
        e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (campo)
            VinculaCampo(e, pro, QString::fromLatin1(campo));
    };
}

} // namespace

// The chooser is shared by every window of the process. Passing an empty function brings the file
// dialog back, because EscolheImagemProduto tests it before calling.
void DefineEscolhaImagemProduto(TEscolhaImagemProduto escolha) { EscolhaImagem() = std::move(escolha); }

void TfrmProduto::MontaCabecalho()
{
    // Captions of the classes and of the classification, and the service suggestion switch.
    QStringList rotulos{QStringLiteral("Classe 1:"), QStringLiteral("Classe 2:"), QStringLiteral("Classe 3:"),
                        QStringLiteral("Classe 4:")};
    QString classificacao;
    // Must run before the groups are built: they take the captions as arguments and read
    // m_sugereServicos to show or hide the service suggestion.
    LeNomesClasses(rotulos, classificacao);
    QGroupBox* gbCar = MontaGrupoCaracteristicas(rotulos, classificacao);
    MontaFotos(gbCar);
    MontaGruposComplementos();
    MontaPaginaObservacao();
    // Comes last because the connections need the controls that the steps above create.
    LigaEventosCabecalho();
}

// The configured names of the classes and of the classification, and the service suggestion switch.
void TfrmProduto::LeNomesClasses(QStringList& rotulos, QString& classificacao)
{
    TdmProduto& dm = *m_dm;
    try {
        TZQuery cfg(dm.Conexao());
        // The four class names must stay first and in this order, because the loop below reads
        // them by position, Fields(0) to Fields(3).
        cfg.SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4, NOME_CLASSIFICACAO, SUGERE_SERVICOS FROM ZV_CFG"));
        cfg.Open();
        if (!cfg.IsEmpty()) {
            // A blank name keeps the plain caption: with CLASS2 holding "Marca" and CLASS3 empty,
            // the captions are "Marca:" and "Classe 3:".
            for (int i = 0; i < 4; ++i)
                if (const QString nome = cfg.Fields(i).AsString().trimmed(); !nome.isEmpty())
                    rotulos[i] = nome + QLatin1Char(':');
            classificacao = Capitaliza(cfg.FieldByName(QStringLiteral("NOME_CLASSIFICACAO")).AsString().trimmed());
            // Only "T" turns the suggestion on. With no configuration row, or after a failed read,
            // the switch keeps the value it had.
            m_sugereServicos = cfg.FieldByName(QStringLiteral("SUGERE_SERVICOS")).AsString() == QLatin1String("T");
        }
    } catch (const Exception&) {
        // The captions stay the plain ones; the configuration read reports its own failure.
    }
}

// ---- "&Características"
QGroupBox* TfrmProduto::MontaGrupoCaracteristicas(const QStringList& rotulos, const QString& classificacao)
{
    TZQuery* pro = m_dm->Produto;
    const auto combo = ComboDoProduto(pro);
    const auto marca = MarcaDoProduto(pro);
    const auto edita = EditDoProduto(pro);
    auto* gbCar = new QGroupBox(QStringLiteral("Classificação do Produto"), tsCaracteristicas);
    gbCar->setObjectName(QStringLiteral("gbCaracteristicas"));
    auto* fCar = new QFormLayout(gbCar);
    combo(cbDepto, "cbDepto", gbCar, "DEPART", ListaDominio(4));
    fCar->addRow(QStringLiteral("Departamento:"), cbDepto);
    // Arrays of the addresses of the pointer fields, so one loop can create the controls and store
    // them in the four separate members.
    QComboBox** classes[] = {&cbClasse1, &cbClasse2, &cbClasse3, &cbClasse4};
    QLabel** rotulosClasse[] = {&lbClasse1, &lbClasse2, &lbClasse3, &lbClasse4};
    for (int i = 0; i < 4; ++i) {
        // Kept in a named variable because constData() points into it; the temporary made for the
        // column name lives until the end of the call, which is long enough.
        const QByteArray nome = QStringLiteral("cbClasse%1").arg(i + 1).toLatin1();
        // One index drives everything: i = 2 makes cbClasse3, bound to CLASS3, with domain 2 and
        // the third caption. The domains of the classes must therefore stay numbered 0 to 3.
        combo(*classes[i], nome.constData(), gbCar, QStringLiteral("CLASS%1").arg(i + 1).toLatin1().constData(), ListaDominio(i));
        *rotulosClasse[i] = new QLabel(rotulos[i], gbCar);
        (*rotulosClasse[i])->setObjectName(QStringLiteral("lbClasse%1").arg(i + 1));
        fCar->addRow(*rotulosClasse[i], *classes[i]);
    }
    // The empty first item lets the user take the code away; the handler in LigaEventosCabecalho
    // turns that choice into a null column.
    combo(DBCODANP, "DBCODANP", gbCar, "CODANP", ListaDominio(103, true));
    fCar->addRow(QStringLiteral("Código ANP:"), DBCODANP);
    // Not bound: a service shows the services' purpose whatever the product holds.
    cb_Finalidade = new QComboBox(gbCar);
    cb_Finalidade->setObjectName(QStringLiteral("cb_Finalidade"));
    {
        // Each item carries its code as item data. The activated handler writes that code to
        // CODFPS, and MostraCabecalho finds the item again by it.
        const Lista finalidades = ListaDominio(100);
        for (int i = 0; i < finalidades.itens.size(); ++i)
            cb_Finalidade->addItem(finalidades.itens.at(i), finalidades.valores.at(i));
    }
    fCar->addRow(QStringLiteral("Finalidade:"), cb_Finalidade);
    combo(cb_origempro, "cb_origempro", gbCar, "ORIPRO", ListaDominio(104));
    fCar->addRow(QStringLiteral("Origem:"), cb_origempro);
    combo(DBCODIMG, "DBCODIMG", gbCar, "CODIMG", ListaDominio(151));
    fCar->addRow(QStringLiteral("Grupo de Imagem:"), DBCODIMG);

    gb_class = new QGroupBox(classificacao.isEmpty() ? QStringLiteral("Classificação") : classificacao, gbCar);
    gb_class->setObjectName(QStringLiteral("gb_class"));
    {
        auto* l = new QHBoxLayout(gb_class);
        // Not bound: choosing a branch here writes nothing by itself. FILCLA is stored together
        // with SEQCLA in SequenciaClassificacaoSaiu, so the pair always changes as one key.
        cb_filcla = new QComboBox(gb_class);
        cb_filcla->setObjectName(QStringLiteral("cb_filcla"));
        const Lista filiais = ListaDominio(31);
        for (int i = 0; i < filiais.itens.size(); ++i)
            cb_filcla->addItem(filiais.itens.at(i), filiais.valores.at(i));
        edita(cb_seqcla, "cb_seqcla", gb_class, nullptr);
        cb_seqcla->setMaxLength(10);
        cb_seqclaBotao = new QToolButton(gb_class);
        cb_seqclaBotao->setObjectName(QStringLiteral("cb_seqclaBotao"));
        cb_seqclaBotao->setText(QStringLiteral("..."));
        edita(ed_descla, "ed_descla", gb_class, nullptr);
        // Read-only because the text is looked up from the stored pair by MostraClassificacao and
        // has no column of its own here.
        ed_descla->setReadOnly(true);
        l->addWidget(cb_filcla);
        l->addWidget(cb_seqcla);
        l->addWidget(cb_seqclaBotao);
        l->addWidget(ed_descla, 1);
    }
    fCar->addRow(gb_class);
    marca(chContrato, "chContrato", QStringLiteral("Contrato"), gbCar, "CONTRA");
    // The property is set on the controls whose enabled state follows another value: chContrato,
    // chSUGSER and chUSALOT follow the product type, cb_lpc follows chCONTRO, and chLOTONL follows
    // chUSALOT.
    chContrato->setProperty("HabilitacaoDaJanela", true);
    fCar->addRow(chContrato);
    {
        auto* sugestao = new QHBoxLayout;
        marca(chSUGSER, "chSUGSER", QStringLiteral("Pode ser sugerido na montagem"), gbCar, "SUGSER");
        chSUGSER->setProperty("HabilitacaoDaJanela", true);
        edita(DBPERSER, "DBPERSER", gbCar, "PERSER");
        sugestao->addWidget(chSUGSER);
        sugestao->addWidget(DBPERSER);
        fCar->addRow(sugestao);
        // The pair is hidden, not left out, when the configuration does not use suggestions. The
        // controls still exist and stay bound, so the type rules can touch them without testing
        // for null.
        chSUGSER->setVisible(m_sugereServicos);
        DBPERSER->setVisible(m_sugereServicos);
    }
    return gbCar;
}

// The pictures: the product's (chosen by a double click), its department's and its group's.
void TfrmProduto::MontaFotos(QGroupBox* gbCar)
{
    pcFicharioFotos = new QTabWidget(tsCaracteristicas);
    pcFicharioFotos->setObjectName(QStringLiteral("pcFicharioFotos"));
    // Makes one tab with its label and stores both in the window's fields through the references.
    // The tabs appear in the order of the calls.
    const auto foto = [&](QWidget*& aba, const char* nomeAba, QLabel*& imagem, const char* nome, const QString& titulo) {
        aba = new QWidget(pcFicharioFotos);
        aba->setObjectName(QString::fromLatin1(nomeAba));
        auto* l = new QVBoxLayout(aba);
        imagem = new QLabel(aba);
        imagem->setObjectName(QString::fromLatin1(nome));
        // Without a minimum the label would shrink to almost nothing while empty, and the
        // product's label must stay large enough for the double click that chooses a picture.
        imagem->setMinimumSize(120, 90);
        // The picture is stretched to the label's size, so its proportions are not kept.
        imagem->setScaledContents(true);
        l->addWidget(imagem);
        pcFicharioFotos->addTab(aba, titulo);
    };
    foto(tsFotoProduto, "tsFotoProduto", imIMGPRO, "imIMGPRO", QStringLiteral("Produto"));
    foto(tsFotoDepartamento, "tsFotoDepartamento", imIMGDEP, "imIMGDEP", QStringLiteral("Departamento"));
    foto(tsFotoGrupo, "tsFotoGrupo", imCODIMG, "imCODIMG", QStringLiteral("Grupo"));
    sb_apagar = new QToolButton(tsFotoProduto);
    sb_apagar->setObjectName(QStringLiteral("sb_apagar"));
    sb_apagar->setText(QStringLiteral("Apagar"));
    sb_apagar->setToolTip(QStringLiteral("Apaga a imagem do produto"));
    tsFotoProduto->layout()->addWidget(sb_apagar);
    {
        auto* linhaCar = new QHBoxLayout;
        linhaCar->addWidget(gbCar, 1);
        linhaCar->addWidget(pcFicharioFotos);
        // The cast is not checked: the page must already have a box layout when the header is
        // built. Position 1 leaves the item that is already first above this row.
        static_cast<QBoxLayout*>(tsCaracteristicas->layout())->insertLayout(1, linhaCar);
    }
}

// ---- "C&omplementos"
void TfrmProduto::MontaGruposComplementos()
{
    TdmProduto& dm = *m_dm;
    TZQuery* pro = m_dm->Produto;
    const auto combo = ComboDoProduto(pro);
    const auto marca = MarcaDoProduto(pro);
    const auto edita = EditDoProduto(pro);
    auto* gbCom = new QGroupBox(QStringLiteral("Comercial"), tsComplementos);
    gbCom->setObjectName(QStringLiteral("gbComercial"));
    auto* g = new QGridLayout(gbCom);
    // The next free grid row, shared by reference with linhaCombo and raised by each row added.
    // The order of the statements is the order on screen.
    int linha = 0;
    const auto linhaCombo = [&](QComboBox*& c, const char* nome, const QString& rotulo, const char* campo, const Lista& lista) {
        combo(c, nome, gbCom, campo, lista);
        g->addWidget(new QLabel(rotulo, gbCom), linha, 0);
        g->addWidget(c, linha++, 1);
    };
    const auto fixa = [](const QStringList& itens, const QStringList& valores) { return Lista{itens, valores}; };
    // Fixed choices pair text and code by position: "É um brinde" is the third text and stores
    // "2". A new choice needs an entry at the same place in both lists.
    linhaCombo(cbBrinde, "cbBrinde", QStringLiteral("Brinde:"), "BRINDE",
               fixa({"Não é brinde", "Pode ser brinde", "É um brinde"}, {"0", "1", "2"}));
    linhaCombo(cbSaz, "cbSaz", QStringLiteral("Sazonalidade:"), "CODSAZ", ListaDominio(6));
    {
        // The labels come from their own table instead of a domain, sorted by the first column,
        // the description.
        const TZEditorColuna etiquetas =
            EditorConsulta(dm.Conexao(), QStringLiteral("SELECT DESETI, CODTAB, ETIATI FROM TD_ETI ORDER BY 1"));
        linhaCombo(cbEtique, "cbEtique", QStringLiteral("Etiqueta:"), "ETIQUE", Lista{etiquetas.itens, etiquetas.valores});
    }
    linhaCombo(cbXYZ, "cbXYZ", QStringLiteral("Classe XYZ:"), "CLSXYZ", ListaDominio(134));
    linhaCombo(cbABC, "cbABC", QStringLiteral("Classe ABC:"), "CLSABC", ListaDominio(133));
    linhaCombo(cb_montar, "cb_montar", QStringLiteral("Montagem:"), "MONTAR",
               fixa({"Sem Montagem", "Montagem na entrega", "Montagem Interna "}, {"F", "T", "I"}));
    linhaCombo(cbCTR, "cbCTR", QStringLiteral("Unidade de Negócios:"), "CODCTR", ListaDominio(38, false, QStringLiteral("CTRATI = 'T'")));
    // "N" is also the value written when the user leaves this field blank, so it must stay among
    // the codes.
    linhaCombo(DBTIPDOC, "DBTIPDOC", QStringLiteral("Tipo de Documento:"), "TIPDOC",
               fixa({"CF", "NF", "CF e NF", "Não Informado"}, {"C", "F", "A", "N"}));
    linhaCombo(db_ARRTRU, "db_ARRTRU", QStringLiteral("Arredonda ou Trunca:"), "ARRTRU", fixa({"Trunca", "Arredonda"}, {"T", "A"}));
    linhaCombo(db_IIPTPR, "db_IIPTPR", QStringLiteral("Produção:"), "IIPTPR",
               fixa({"Produção Própria", "Terceiro"}, {"P", "T"}));
    linhaCombo(DBCODRGC, "DBCODRGC", QStringLiteral("Regra de Comercialização:"), "CODRGC", ListaDominio(128));
    linhaCombo(db_CODNIV, "db_CODNIV", QStringLiteral("Nível de Serviço:"), "CODNIV", ListaDominio(139, true));
    linhaCombo(DBESTCHE, "DBESTCHE", QStringLiteral("Controle de Estoque (Reradedo 4V):"), "ESTCHE",
               ListaDominio(153, false, QStringLiteral("CODARQ = 'PRO' AND NOMCPO = 'ESTCHE'")));
    // Created before the list but placed in the row under it. Its state decides whether the list
    // can be used, through RegraControlado.
    marca(chCONTRO, "chCONTRO", QStringLiteral("Controlado"), gbCom, "CONTRO");
    linhaCombo(cb_lpc, "cb_lpc", QStringLiteral("Lista de Produto Controlado:"), "CODLPC", ListaDominio(79, true));
    cb_lpc->setProperty("HabilitacaoDaJanela", true);
    g->addWidget(chCONTRO, linha++, 1);
    DBDATCAD = new QDateEdit(gbCom);
    DBDATCAD->setObjectName(QStringLiteral("DBDATCAD"));
    DBDATCAD->setCalendarPopup(true);
    // A date edit shows its special text when it holds the minimum date, so 01/01/1900 appears as
    // a blank. It cannot serve as a real creation date on screen.
    DBDATCAD->setMinimumDate(QDate(1900, 1, 1));
    DBDATCAD->setSpecialValueText(QStringLiteral(" "));
    DBDATCAD->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    PermiteDataEmBranco(DBDATCAD);
    VinculaCampo(DBDATCAD, pro, QStringLiteral("DATCAD"));
    g->addWidget(new QLabel(QStringLiteral("Data de Criação:"), gbCom), linha, 0);
    g->addWidget(DBDATCAD, linha++, 1);
    edita(DBTERASS, "DBTERASS", gbCom, "TERASS");
    g->addWidget(new QLabel(QStringLiteral("Termos Associados:"), gbCom), linha, 0);
    g->addWidget(DBTERASS, linha++, 1);
    {
        auto* chaves = new QGridLayout;
        int n = 0;
        // Places the switches three to a row from the counter: the sixth, n = 5, goes to row 1,
        // column 2, and the seventh, n = 6, starts row 2.
        const auto chave = [&](QCheckBox*& k, const char* nome, const QString& rotulo, const char* campo) {
            marca(k, nome, rotulo, gbCom, campo);
            chaves->addWidget(k, n / 3, n % 3);
            ++n;
        };
        chave(chNUMEXT, "chNUMEXT", QStringLiteral("Nº Externo"), "NUMEXT");
        chave(chENTREG, "chENTREG", QStringLiteral("Demanda Entrega"), "ENTREG");
        chave(chBALSIM, "chBALSIM", QStringLiteral("Usa Balança"), "BALSIM");
        chave(chVALEST, "chVALEST", QStringLiteral("Valida Estoque"), "VALEST");
        chave(chIMPKIT, "chIMPKIT", QStringLiteral("Imprimir Itens de Kit na NF/CF?"), "IMPKIT");
        chave(chUSALOT, "chUSALOT", QStringLiteral("Usa lote?"), "USALOT");
        chave(chLOTONL, "chLOTONL", QStringLiteral("Lote Individualizado (DNA)?"), "LOTONL");
        chave(chOBIMEI, "chOBIMEI", QStringLiteral("Obriga IMEI?"), "OBIMEI");
        chave(chCONFER, "chCONFER", QStringLiteral("Conferir na venda?"), "CONFER");
        chUSALOT->setProperty("HabilitacaoDaJanela", true);
        chLOTONL->setProperty("HabilitacaoDaJanela", true);
        g->addLayout(chaves, linha++, 0, 1, 2);
    }
    auto* gbWeb = new QGroupBox(QStringLiteral("E-Commerce"), tsComplementos);
    gbWeb->setObjectName(QStringLiteral("gbWeb"));
    {
        auto* f = new QFormLayout(gbWeb);
        // Not bound: MostraCabecalho fills it from DESWEB, and leaving the field passes it to
        // CampoSaiu for that column.
        edita(edDESWEB, "edDESWEB", gbWeb, nullptr);
        edita(DBDESECO, "DBDESECO", gbWeb, "DESECO");
        f->addRow(QStringLiteral("Título:"), edDESWEB);
        f->addRow(QStringLiteral("Desconto para e-Commerce(%):"), DBDESECO);
    }
    // The page must already have a box layout. With one item on it, inserting at 0 and then at 2
    // leaves that item between the two groups; the order of the two calls matters.
    auto* lCom = static_cast<QBoxLayout*>(tsComplementos->layout());
    lCom->insertWidget(0, gbCom);
    lCom->insertWidget(2, gbWeb);
}

// ---- "Observação do Produto"
void TfrmProduto::MontaPaginaObservacao()
{
    TZQuery* pro = m_dm->Produto;
    tsObservacao = new QWidget(pcProduto);
    tsObservacao->setObjectName(QStringLiteral("tsObservacao"));
    {
        auto* l = new QVBoxLayout(tsObservacao);
        reOBSERVPRO = new QPlainTextEdit(tsObservacao);
        reOBSERVPRO->setObjectName(QStringLiteral("reOBSERVPRO"));
        VinculaCampo(reOBSERVPRO, pro, QStringLiteral("OBSERV"));
        l->addWidget(reOBSERVPRO);
    }
    pcProduto->addTab(tsObservacao, QStringLiteral("Observação do Produto"));
}

void TfrmProduto::LigaEventosCabecalho()
{
    // The handlers use activated and clicked, which fire on the user's action and not on
    // setCurrentIndex or setChecked. Loading a product or applying a rule therefore does not run
    // them.
    connect(cbClasse1, &QComboBox::activated, this, [this] { DestacaANP(); });
    connect(cb_Finalidade, &QComboBox::activated, this, [this](int i) {
        TZQuery& p = *m_dm->Produto;
        if (!m_editando || !p.Active())
            return;
        Edita(p);
        p.FieldByName(QStringLiteral("CODFPS")).SetAsString(cb_Finalidade->itemData(i).toString());
    });
    // The control's value is stored first; then, if the text is blank and the column still holds
    // something, the column is cleared to null. The null test avoids a needless write, and nothing
    // changes outside editing.
    const auto anpVazio = [this] {
        TZQuery& p = *m_dm->Produto;
        GravaControle(DBCODANP);
        if (m_editando && EmEdicao(p) && DBCODANP->currentText().trimmed().isEmpty() && !p.FieldByName(QStringLiteral("CODANP")).IsNull())
            p.FieldByName(QStringLiteral("CODANP")).Clear();
    };
    connect(DBCODANP, &QComboBox::activated, this, anpVazio);
    AoSair(DBCODANP, anpVazio);
    AoSair(cb_seqcla, [this] { SequenciaClassificacaoSaiu(); });
    connect(cb_seqclaBotao, &QToolButton::clicked, this, [this] { BuscaClassificacao(); });
    connect(chCONTRO, &QCheckBox::clicked, this, [this] { RegraControlado(); });
    connect(chUSALOT, &QCheckBox::clicked, this, [this] { RegraLote(); });
    connect(chSUGSER, &QCheckBox::clicked, this, [this] { RegraSugestaoServico(); });
    AoSair(DBDATCAD, [this] { DataCadastroSaiu(); });
    // A document type left blank, or holding only spaces, becomes "N", "Não Informado", when the
    // user leaves the field during editing.
    AoSair(DBTIPDOC, [this] {
        TZQuery& p = *m_dm->Produto;
        GravaControle(DBTIPDOC);
        if (m_editando && p.Active() && T(p, "TIPDOC").trimmed().isEmpty()) {
            Edita(p);
            p.FieldByName(QStringLiteral("TIPDOC")).SetAsString(QStringLiteral("N"));
        }
    });
    AoSair(cb_CODMON, [this] { AjustaEdicaoPERSRV(); });
    AoSair(edDESWEB, [this] { CampoSaiu(edDESWEB, QStringLiteral("DESWEB")); });
    new TDuploClique(imIMGPRO, [this] { EscolheImagemProduto(); });
    connect(sb_apagar, &QToolButton::clicked, this, [this] { ApagaImagemProduto(); });
    // Entering or closing up the department or the picture group shows its picture.
    const auto imagemTabela = [this](QComboBox* combo, const char* coluna, QLabel* imagem, QWidget* aba, bool departamento) {
        // Copies the captured values on purpose: this runs long after imagemTabela has returned,
        // when references to its parameters would dangle.
        const auto mostra = [=, this] {
            TZQuery& p = *m_dm->Produto;
            // The pick is stored first, so the column read next already has the new code and the
            // picture matches the choice.
            GravaControle(combo);
            const QVariant codigo = p.Active() ? p.FieldByName(QString::fromLatin1(coluna)).Value() : QVariant();
            MostraImagemTabela(imagem, aba, departamento ? m_dm->ImagemDepartamento(codigo) : m_dm->ImagemGrupo(codigo));
        };
        AoEntrar(combo, mostra);
        connect(combo, &QComboBox::activated, this, mostra);
    };
    imagemTabela(cbDepto, "DEPART", imIMGDEP, tsFotoDepartamento, true);
    imagemTabela(DBCODIMG, "CODIMG", imCODIMG, tsFotoGrupo, false);
}

// Returns the stored path even when the picture could not be loaded, so a caller that needs a
// visible picture must also test the label's pixmap.
QString TfrmProduto::PegaImagemPro()
{
    TZQuery& pro = *m_dm->Produto;
    const QString arquivo = pro.Active() ? T(pro, "NOMIMG").trimmed() : QString();
    CarregaImagem(imIMGPRO, arquivo);
    return arquivo;
}

void TfrmProduto::MostraImagemTabela(QLabel* imagem, QWidget* aba, const QString& arquivo)
{
    try {
        // The tab comes to the front only when a picture was loaded; a code without one empties
        // the label and leaves the user on the current tab.
        if (CarregaImagem(imagem, arquivo))
            pcFicharioFotos->setCurrentWidget(aba);
    } catch (const Exception& e) {
        imagem->clear();
        GravaLogErro(e.Message(), QStringLiteral("Cadastro de Produtos"), QStringLiteral("frmProduto"));
    }
}

void TfrmProduto::EscolheImagemProduto()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    QString arquivo;
    // A chooser that has been set replaces the dialog completely. An empty result means the same
    // in both cases: the user gave up, and the product stays as it was.
    if (EscolhaImagem()) {
        arquivo = EscolhaImagem()(this);
    } else {
        QFileDialog dialogo(this, QStringLiteral("Escolha o arquivo de imagem do cliente"));
        dialogo.setNameFilters({QStringLiteral("Imagens (*.bmp *.jpeg *.jpg *.ico)"), QStringLiteral("Bitmaps (*.bmp)"),
                                QStringLiteral("Jpegs (*.jpeg *.jpg)"), QStringLiteral("Icones (*.ico)")});
        dialogo.setDefaultSuffix(QStringLiteral("BMP"));
        dialogo.setFileMode(QFileDialog::ExistingFile);
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            arquivo = dialogo.selectedFiles().constFirst();
    }
    if (arquivo.isEmpty())
        return;
    Edita(pro);
    TZField& nomimg = pro.FieldByName(QStringLiteral("NOMIMG"));
    // A readable file is stored with its full path, so it does not depend on the working folder.
    // An unreadable one clears the column, in step with the label, which CarregaImagem has already
    // emptied.
    if (CarregaImagem(imIMGPRO, arquivo))
        nomimg.SetAsString(QFileInfo(arquivo).absoluteFilePath());
    else
        nomimg.Clear();
}

void TfrmProduto::ApagaImagemProduto()
{
    TZQuery& pro = *m_dm->Produto;
    // The test is on the picture shown, not on the column: with nothing in the label there is
    // nothing to erase and no question is asked.
    if (!m_editando || !pro.Active() || imIMGPRO->pixmap().isNull())
        return;
    if (MostraMensagem(QStringLiteral("Deseja apagar a imagem do produto?"), QStringLiteral("Alteração da Imagem"), 3) != idYes)
        return;
    imIMGPRO->clear();
    Edita(pro);
    // Only the reference is cleared; the file on disk is left alone.
    pro.FieldByName(QStringLiteral("NOMIMG")).Clear();
}

// The load and every refresh of the header: what is not a plain binding.
void TfrmProduto::MostraCabecalho()
{
    TZQuery& pro = *m_dm->Produto;
    const bool ativo = pro.Active();
    edDESWEB->setText(ativo ? T(pro, "DESWEB") : QString());
    // A stored branch that is missing from the list gives -1, and the combo then falls back to
    // FilialAtual. Nothing is written to the product by this.
    const int filial = ativo ? cb_filcla->findData(T(pro, "FILCLA")) : -1;
    cb_filcla->setCurrentIndex(filial >= 0 ? filial : cb_filcla->findData(FilialAtual));
    cb_seqcla->setText(ativo ? T(pro, "SEQCLA") : QString());
    MostraClassificacao();
    cb_Finalidade->setCurrentIndex(ativo ? cb_Finalidade->findData(T(pro, "CODFPS").trimmed()) : -1);
    // Must come after the purpose is set above: for types "1" and "2" TipoCabecalho replaces it
    // with the "09" item. Type "0" or a blank type skips the call.
    if (ativo && T(pro, "TIPPRO").trimmed() != QLatin1String("0") && !T(pro, "TIPPRO").trimmed().isEmpty())
        TipoCabecalho(T(pro, "TIPPRO").trimmed());
    // The controlled products belong to pharmacies.
    chCONTRO->setVisible(m_farmacia);
    cb_lpc->setVisible(m_farmacia);
    // The list's label has no field of its own, so it is found in the grid by the start of its
    // caption. Changing that caption means changing this text too, or the label would stay visible
    // without its combo.
    if (auto* rotulo = qobject_cast<QGridLayout*>(cb_lpc->parentWidget()->layout()))
        for (int i = 0; i < rotulo->count(); ++i)
            if (auto* l = qobject_cast<QLabel*>(rotulo->itemAt(i)->widget()); l && l->text().startsWith(QLatin1String("Lista de Produto")))
                l->setVisible(m_farmacia);
    // These rules read the switches and columns of the loaded product, so they run once everything
    // above is shown.
    DestacaANP();
    RegraControlado();
    RegraLote();
}

// The load's pictures; the department's in front when the product has none of its own.
void TfrmProduto::CarregaImagens()
{
    TZQuery& pro = *m_dm->Produto;
    const bool ativo = pro.Active();
    // Both tests are needed: a path may be stored for a file that is gone or unreadable, and then
    // the product counts as having no picture.
    const bool temProduto = !PegaImagemPro().isEmpty() && !imIMGPRO->pixmap().isNull();
    bool temDepartamento = false, temGrupo = false;
    // If a lookup fails, its flag is still false, and the label is emptied below instead of
    // keeping the last product's picture.
    try {
        temDepartamento = ativo && CarregaImagem(imIMGDEP, m_dm->ImagemDepartamento(pro.FieldByName(QStringLiteral("DEPART")).Value()));
        temGrupo = ativo && CarregaImagem(imCODIMG, m_dm->ImagemGrupo(pro.FieldByName(QStringLiteral("CODIMG")).Value()));
    } catch (const Exception& e) {
        GravaLogErro(e.Message(), QStringLiteral("Cadastro de Produtos"), QStringLiteral("frmProduto"));
    }
    if (!temDepartamento)
        imIMGDEP->clear();
    if (!temGrupo)
        imCODIMG->clear();
    // The department is in front only when it has a picture and the product has none. A group
    // picture is loaded but never brought to the front here.
    pcFicharioFotos->setCurrentWidget(!temProduto && temDepartamento ? tsFotoDepartamento : tsFotoProduto);
}

void TfrmProduto::MostraClassificacao()
{
    TZQuery& pro = *m_dm->Produto;
    // Reads the pair from the columns and not from the controls, so it must be called after they
    // are written to show the new description.
    ed_descla->setText(pro.Active() ? m_dm->DescricaoClassificacao(T(pro, "FILCLA"), T(pro, "SEQCLA")) : QString());
}

void TfrmProduto::SequenciaClassificacaoSaiu()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    // The typed text is turned into its stored form and put back in the edit, so the user sees
    // exactly what will be saved.
    const QString sequencia = SequenciaClassificacaoArmazenada(cb_seqcla->text().trimmed());
    cb_seqcla->setText(sequencia);
    // A blank sequence writes nothing; the product keeps the pair it had.
    if (sequencia.trimmed().isEmpty())
        return;
    Edita(pro);
    pro.FieldByName(QStringLiteral("FILCLA")).SetAsString(cb_filcla->currentData().toString());
    pro.FieldByName(QStringLiteral("SEQCLA")).SetAsString(sequencia);
    MostraClassificacao();
}

void TfrmProduto::BuscaClassificacao()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    QString filial, sequencia;
    CriaFrmlccla()->LocalizaClassificacao(filial, sequencia);
    // Both values empty means nothing was chosen in the search; the description is read again from
    // the product, which has not changed.
    if (filial.isEmpty() && sequencia.isEmpty()) {
        MostraClassificacao();
        return;
    }
    const int i = cb_filcla->findData(filial);
    if (i >= 0)
        cb_filcla->setCurrentIndex(i);
    cb_seqcla->setText(SequenciaClassificacaoArmazenada(sequencia.trimmed()));
    // Goes through the same path as typing a sequence, so a found classification is converted,
    // stored and described in one place. The branch must be selected before, because that step
    // reads it from the combo.
    SequenciaClassificacaoSaiu();
}

void TfrmProduto::DestacaANP()
{
    TZQuery& pro = *m_dm->Produto;
    // Only the colour depends on this: a fuel, judged by its first class, marks the ANP code as
    // expected, and without an open product the field is white.
    const bool combustivel = pro.Active() && m_dm->EhCombustivel(pro.FieldByName(QStringLiteral("CLASS1")).Value());
    DefineFundo(DBCODANP, combustivel ? Obrigatorio : Branco);
}

namespace {
// Enabled by its own state, whatever the (locked) panel around it.
bool Ligado(const QWidget* w) { return w->isEnabledTo(w->parentWidget()); }
} // namespace

void TfrmProduto::RegraControlado()
{
    // Ligado looks at the switch's own state and not at the locked panel, which would make
    // isEnabled false for everything inside. The state is set before the painting because the next
    // line reads it.
    cb_lpc->setEnabled(chCONTRO->isChecked() && Ligado(chCONTRO));
    DefineFundo(cb_lpc, Ligado(cb_lpc) ? Branco : Cinza);
}

void TfrmProduto::RegraLote()
{
    // The lot switch must be on and itself enabled. When a service disables chUSALOT, this also
    // disables chLOTONL even if the first one is still ticked.
    chLOTONL->setEnabled(chUSALOT->isChecked() && Ligado(chUSALOT));
    TZQuery& pro = *m_dm->Produto;
    // An individual lot needs the lot switch.
    if (!Ligado(chLOTONL) && chLOTONL->isChecked() && m_editando && EmEdicao(pro)) {
        // Column and tick change together, and only while the record is being edited, so merely
        // viewing a product does not alter it. Unticking "Usa lote?" with an individual lot marked
        // stores "F" in LOTONL.
        pro.FieldByName(QStringLiteral("LOTONL")).SetAsString(QStringLiteral("F"));
        chLOTONL->setChecked(false);
    }
}

void TfrmProduto::RegraSugestaoServico()
{
    // The edit beside the switch is open only when the switch is ticked and allowed by the type.
    const bool liga = chSUGSER->isChecked() && Ligado(chSUGSER);
    DBPERSER->setEnabled(liga);
    DefineFundo(DBPERSER, liga ? Branco : Cinza);
}

// The editors of the type: contract, purpose, the service suggestion and the lot switch.
void TfrmProduto::TipoCabecalho(const QString& tipo)
{
    TZQuery& pro = *m_dm->Produto;
    // "1" is a service and "2" an outsourced one; any other value, including blank, is handled as
    // an ordinary product.
    const bool servico = tipo == QLatin1String("1");
    const bool terceirizado = tipo == QLatin1String("2");
    chContrato->setEnabled(terceirizado);
    cb_Finalidade->setEnabled(!servico && !terceirizado);
    DefineFundo(cb_Finalidade, servico || terceirizado ? Cinza : Obrigatorio);
    if (servico || terceirizado) {
        // Finds the first purpose whose text starts with "09". If the list has none, the index
        // stays -1 and the combo shows nothing.
        int i = -1;
        for (int k = 0; k < cb_Finalidade->count() && i < 0; ++k)
            if (cb_Finalidade->itemText(k).startsWith(QLatin1String("09")))
                i = k;
        // Only the display changes: setCurrentIndex does not fire activated, so CODFPS keeps the
        // product's own purpose and the other branch can show it again.
        cb_Finalidade->setCurrentIndex(i);
    } else {
        cb_Finalidade->setCurrentIndex(pro.Active() ? cb_Finalidade->findData(T(pro, "CODFPS").trimmed()) : -1);
    }
    // Only a service can be suggested with an assembly, and it keeps no lots.
    chSUGSER->setEnabled(servico);
    // Changing a record under edit away from service stores "F", so a suggestion made for the old
    // type is not saved. The comparison avoids writing when it is already "F".
    if (!servico && pro.Active() && m_editando && EmEdicao(pro) && T(pro, "SUGSER") != QLatin1String("F"))
        pro.FieldByName(QStringLiteral("SUGSER")).SetAsString(QStringLiteral("F"));
    if (!servico)
        chSUGSER->setChecked(false);
    // Runs after the switch has its final state, since it opens or closes the edit by that state.
    RegraSugestaoServico();
    // Set before RegraLote, which reads it: for a service the lot switch is disabled, then the
    // individual lot is disabled and, during editing, unticked.
    chUSALOT->setEnabled(!servico);
    RegraLote();
}

void TfrmProduto::AparenciaCabecalho(bool bloqueado)
{
    // These six take the expected-value colour when unlocked: cbSaz gets it while cbEtique turns
    // white. When locked, both are painted as disabled.
    const QList<QWidget*> obrigatorios{cbBrinde, cbSaz, cb_montar, cbXYZ, cbABC, cbCTR};
    for (QWidget* w : std::initializer_list<QWidget*>{DBPRODUTOR, wwDBEdit1, cbBrinde, cbSaz, cb_montar, DBTIPDOC, cbEtique,
                                                      DBDATCAD, cbXYZ, cbABC, cbCTR, DBDESECO, reOBSERVPRO})
        DefineFundo(w, bloqueado ? Cinza : obrigatorios.contains(w) ? Obrigatorio : Branco);
    // The pointers are used directly, so chDECIMA and cbGrade must exist before the first call, as
    // well as the header's own switches.
    for (QWidget* w : std::initializer_list<QWidget*>{chDECIMA, chNUMEXT, chCONTRO, chENTREG, chVALEST, cbGrade})
        w->setEnabled(!bloqueado);
    cb_montar->setEnabled(!bloqueado);
    // The locked case returns here because TipoCabecalho below would enable controls again by
    // product type.
    if (bloqueado) {
        chSUGSER->setEnabled(false);
        RegraSugestaoServico();
        return;
    }
    TZQuery& pro = *m_dm->Produto;
    // Unlocking restores what the type allows instead of enabling everything. With no open product
    // the blank type gives the rules of an ordinary one.
    TipoCabecalho(pro.Active() ? T(pro, "TIPPRO").trimmed() : QString());
    // Needed again because chCONTRO was just enabled above, and the list follows its state.
    RegraControlado();
}

void TfrmProduto::DataCadastroSaiu()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    // Stores what was typed before the column is read; otherwise the test would look at the
    // previous date.
    GravaControle(DBDATCAD);
    const TZField& datcad = pro.FieldByName(QStringLiteral("DATCAD"));
    // An empty date is accepted. The comparison includes the time, so today at midnight passes and
    // tomorrow does not.
    if (datcad.IsNull() || datcad.AsDateTime() <= ObtemDataHoraServidor())
        return;
    // The date stays until the save refuses it.
    pcGeral->setCurrentWidget(tsProdutoPage);
    // The outer tab was selected just before and this is the inner one; both pages must be in
    // front before the focus is set, so the user lands on a visible field.
    pcProduto->setCurrentWidget(tsComplementos);
    DBDATCAD->setFocus();
    MostraMensagem(QStringLiteral("Data de criação deverá ser menor ou igual à data atual."), QStringLiteral("Aviso"), 1);
}
