/*
 * Edits the users of ZV_USU one at a time, together with their rights, their roles and their login
 * in the database. The constructor builds queries and widgets, and the first show opens the
 * tables, fills the combos and leaves the window browsing. Choosing a nickname or starting a new
 * user puts the cached row in edit or insert state and copies it to the editors; OK copies them
 * back, checks, posts and applies row, roles and login. Until then changes stay in cached updates,
 * so undo just cancels them. Rights are held in two strings, the user's own PERMIS and the
 * role-granted m_perpap, both drawn on one tree.
 */
#include "ZVFUsuarios.h"

#include "ZVDDOMIN.h"
#include "ZVFGeraUsuario.h"
#include "ZVFLCDIR.h"
#include "ZVFLocalizaTreeView.h"
#include "ZVFLCPAR.h"
#include "ZVUArvorePermissoes.h"
#include "ZVUCodigos.h"
#include "ZVUConfigSeguranca.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUDialeto.h"
#include "ZVUDataSetModel.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUMenuPermissoes.h"
#include "ZVUPermissoes.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSEGURDLL.h"
#include "ZVUSenhas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "ZVUUsuarios.h"
#include "ZVUUsuariosBanco.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

// Runs at static initialisation and hands over a key with a factory, so the window can be created
// by that key. The object made belongs to the parent it receives and also deletes itself on
// closing.
static TRegistraJanela s_registro("frmusuarios", [](QWidget* pai) { return new TfrmUsuarios(pai); });

namespace {
const QString Amarelo = QStringLiteral("background-color: #ffffe1;");
const QString Branco = QStringLiteral("background-color: white;");
const QString Cinza = QStringLiteral("background-color: palette(button);");
// Ends each message that is added to the error list, so the checks can simply append and an empty
// list means that nothing was found wrong.
const QString FimErro = QStringLiteral("\n\r");

// Columns written by the update object.
const char* const ColunasGravadas[] = {
    "FILUSU", "CODUSU", "ATU_EM", "FILCLI", "CODCLI", "NOMUSU", "APEUSU", "VALSEN", "NIVUSU", "PERCOM", "MAIDAT",
    "MENDAT", "FILSUP", "CODSUP", "PERMIS", "SIGNAT", "FILATV", "CODEXT", "GRUPOS", "TABATU", "LIMCOM", "CODCTR",
    "MINDAT", "MAXDAT", "VISSE1", "VISSE2", "VISPER", "USAZQB", "EDIZQB", "PATZQB", "AGEZQB", "USAZQC", "HORDOM",
    "HORSEG", "HORTER", "HORQUA", "HORQUI", "HORSEX", "HORSAB", "E_MAIL", "INDPRO", "CODSET", "FAZENQ", "FUNCAO",
    "FAZMON", "USUCOB", "COMIMP", "NUMPAL", "FILINI", "CODINI", "CFGINI", "FILECT", "SEQECT", "FILDIF", "SEQDIF",
    "TIPDIF", "FILGER", "SEQGER", "TIPGER", "HORRATCOR", "PERRATCOB", "MINRATCOB", "SNHPOP", "LIMCRE", "CHVMAT",
    "SUPMAX", "PRZPAG_MIN", "PRZPAG_MAX"};
// Columns a user may not change on his own row without the rights.
const char* const ColunasProtegidas[] = {
    "FILUSU", "CODUSU", "FILCLI", "CODCLI", "NOMUSU", "APEUSU", "NIVUSU", "PERCOM", "MAIDAT", "MENDAT",
    "FILSUP", "CODSUP", "PERMIS", "SIGNAT", "FILATV", "CODEXT", "GRUPOS", "TABATU", "LIMCOM", "CODCTR", "MINDAT",
    "MAXDAT", "VISSE1", "VISSE2", "VISPER", "USAZQB", "EDIZQB", "PATZQB", "AGEZQB", "USAZQC", "HORDOM", "HORSEG",
    "HORTER", "HORQUA", "HORQUI", "HORSEX", "HORSAB", "E_MAIL", "INDPRO", "CODSET", "FAZENQ", "FUNCAO", "FAZMON"};
// Runs parallel to NomesDias and to edHoras: index 0 is Sunday in the three of them. The columns
// hold minutes of the day, not text. Changing the order in one array means changing it in the
// other.
const char* const ColunasHoras[7] = {"HORDOM", "HORSEG", "HORTER", "HORQUA", "HORQUI", "HORSEX", "HORSAB"};
// Holds accented letters, so these names are read with QString::fromUtf8 and not with C(), which
// takes its text as Latin-1.
const char* const NomesDias[7] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};

// Meant for column names, which are plain ASCII; text with accents would come out garbled.
QString C(const char* s) { return QString::fromLatin1(s); }

QLineEdit* linha(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    return e;
}

QToolButton* Botao(QWidget* pai, const QString& texto, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

// Null and empty are the same; numbers compare by value.
bool Difere(const QVariant& a, const QVariant& b)
{
    // Trimming lets a value padded with blanks equal the trimmed text of an editor: "12    " and
    // "12" do not differ.
    const QString sa = a.isNull() ? QString() : a.toString().trimmed();
    const QString sb = b.isNull() ? QString() : b.toString().trimmed();
    if (sa == sb)
        return false;
    // Two texts that both read as numbers are compared as numbers, so "1.50" from the database and
    // "1.5" from an editor are equal. An empty text does not convert, so empty against 0 does
    // count as a difference; LocalizaExit allows for that.
    bool oka = false, okb = false;
    const double da = sa.toDouble(&oka), db = sb.toDouble(&okb);
    if (oka && okb)
        return da != db;
    // Reached when the texts differ and at least one is not a number. If either side is a date and
    // time, both are converted, so that a different spelling of the same moment is no change.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() != b.toDateTime();
    return true;
}

double Numero(const QString& texto, bool* ok = nullptr)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!texto.contains(QLatin1Char(','))) {
        t = texto.trimmed();
    }
    return t.toDouble(ok);
}

// Selects by the item's data and not by its caption. A null, blank or unknown code ends with index
// -1, no selection, since findData answers -1 when nothing matches.
void DefineCombo(QComboBox* c, const QVariant& codigo)
{
    const int i = codigo.isNull() || codigo.toString().trimmed().isEmpty() ? -1 : c->findData(codigo.toString().trimmed());
    c->setCurrentIndex(i);
}

// Counterpart of DefineCombo: with nothing selected it gives a null value, which GravaTela then
// stores as null in the column.
QVariant CodigoCombo(QComboBox* c)
{
    return c->currentIndex() < 0 ? QVariant() : QVariant(c->currentData().toString().trimmed());
}
} // namespace

// The queries must exist before the widgets, because the roles page gives qrPapeisUSU to its table
// model while it is being built. No table is opened here; that waits for the first show.
TfrmUsuarios::TfrmUsuarios(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmUsuarios"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    // An accepted close destroys the window and, with it, the queries and models that have it as
    // parent.
    setAttribute(Qt::WA_DeleteOnClose);
    MontaDados();
    MontaTela();
}

TfrmUsuarios::~TfrmUsuarios() = default;

// Prepares the statements once for the life of the window. The SELECT of Usuario is missing here
// on purpose of order: AbreQueryUsuario composes it at each opening, as its filters depend on the
// session and on the rows found.
void TfrmUsuarios::MontaDados()
{
    TZConnection* db = ConexaoPadrao();
    Usuario = new TZQuery(db, this);
    // Post leaves the change in memory until ApplyUpdates in GravaUsuarioBanco. This is what
    // allows row and roles to be written in one transaction, and BtnDesfazClick to drop them with
    // CancelUpdates.
    Usuario->CachedUpdates = true;
    // The handler shows nothing itself; the message for a failed save comes from the catch in
    // GravaUsuarioBanco.
    Usuario->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    UpdateUsuario = new TZELVARUpdateSQL(this);
    // The three lists grow in the same loop, so column and parameter stay in step. For NOMUSU they
    // get "NOMUSU = :NOMUSU", "NOMUSU" and ":NOMUSU". A new column added to ColunasGravadas
    // thereby enters the UPDATE, the INSERT and the SELECT of AbreQueryUsuario together.
    QStringList sets, cols, vals;
    for (const char* c : ColunasGravadas) {
        sets << QStringLiteral("%1 = :%1").arg(C(c));
        cols << C(c);
        vals << QLatin1Char(':') + C(c);
    }
    UpdateUsuario->ModifySQL().Add(QStringLiteral("UPDATE ZV_USU SET ") + sets.join(QStringLiteral(", ")));
    // The OLD_ parameters carry the key as it was read, so the statement finds the stored row
    // whatever the current fields hold.
    UpdateUsuario->ModifySQL().Add(QStringLiteral(" WHERE FILUSU = :OLD_FILUSU AND CODUSU = :OLD_CODUSU"));
    UpdateUsuario->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_USU (") + cols.join(QStringLiteral(", ")) + QStringLiteral(")"));
    UpdateUsuario->InsertSQL().Add(QStringLiteral("VALUES (") + vals.join(QStringLiteral(", ")) + QStringLiteral(")"));
    UpdateUsuario->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_USU WHERE FILUSU = :OLD_FILUSU AND CODUSU = :OLD_CODUSU"));
    Usuario->SetUpdateObject(UpdateUsuario);

    // Makes a query owned by the window out of its SQL lines. The lines are joined as separate
    // entries of the SQL text, so no blank is needed at the end of one.
    auto nova = [this, db](std::initializer_list<const char*> linhas) {
        auto* q = new TZQuery(db, this);
        for (const char* l : linhas)
            q->SQL().Add(QString::fromUtf8(l));
        return q;
    };
    // FILCODSUP joins branch and code into one key text. The supervisor combo stores it as item
    // data, CarregaTela rebuilds it from FILSUP and CODSUP, and GravaTela uses it to locate the
    // row again.
    Superior = nova({"SELECT APEUSU, NOMUSU, FILUSU, CODUSU,",
                     "       CAST(COALESCE(FILUSU,'') || COALESCE(CODUSU,'') AS VARCHAR(9)) AS FILCODSUP",
                     "  FROM ZV_USU ORDER BY APEUSU, FILCODSUP"});
    // Counts as subordinate just who has a positive SIGNAT, so deactivated users do not keep their
    // supervisor from being deactivated.
    Subordinados = nova({"SELECT FILUSU, CODUSU, NOMUSU, APEUSU, FILSUP, CODSUP FROM ZV_USU",
                         " WHERE FILSUP = :FILSUP AND CODSUP = :CODSUP AND SIGNAT > 0"});
    // The extra row with code "###" is the choice of no fixed branch. It exists only in the combo:
    // CarregaTela shows it for an empty FILATV and GravaTela turns it back into null.
    Filial = nova({"SELECT '< Nenhum Local Fixo >' AS NOMFIL, '###' AS CODFIL FROM DUAL",
                   "UNION SELECT NOMFIL, CODFIL FROM TD_FIL ORDER BY 1"});
    TrazCodFilial = nova({"SELECT CODTAB FROM TD_FIL WHERE CODFIL = :CODFIL"});
    Parceiro = nova({"SELECT TRIM(COALESCE(NOMCLI,'') || ' ' || TRIM(COALESCE(ULTNOM,''))) AS NOME_COMPLETO",
                     "  FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"});
    VerificaCODEXT = nova({"SELECT FILUSU, CODUSU, APEUSU FROM ZV_USU WHERE CODEXT = :CODEXT"});
    qrApelido = nova({"SELECT APEUSU FROM ZV_USU WHERE APEUSU = :APEUSU"});
    qr_CtaDif = nova({"SELECT CODFIL, SEQUEN, COD_TITCTA(CODFIL, SEQUEN) AS TITCTA, TIPCTA, APLNUM",
                      "  FROM ZV_CTA WHERE APLNUM = 'D' ORDER BY TITCTA"});
    // The COALESCE keeps accounts whose USOCTA is null: in SQL a null compared by NOT IN gives
    // neither true nor false, and the row would be dropped from the list.
    qr_CtaGer = nova({"SELECT CODFIL, SEQUEN, COD_TITCTA(CODFIL, SEQUEN) AS TITCTA, TIPCTA, USOCTA",
                      "  FROM ZV_CTA WHERE TIPCTA = 'G' AND COALESCE(USOCTA, ' ') NOT IN ('+', '-', 'E') ORDER BY TITCTA"});
    qr_Contas = nova({"SELECT TITECT, CODFIL, SEQUEN, CHVPRJ, CHVPAI FROM ZV_ECT ORDER BY TITECT"});
    qr_Cfg = nova({"SELECT TIPCCC_RAT, CFG_TAMANHOMATRICULA FROM ZV_CFG"});
    // Joins the role with its link to the user. DESPAP and PERMIS come from ZV_PAP and serve the
    // grid and the checks; the update object below writes just the four columns of the link table.
    qrPapeisUSU = nova({"SELECT PAP.CODFIL, PAP.SEQUEN, PAP.DESPAP, PAP.PERMIS, USU.FILPAP, USU.SEQPAP, USU.FILUSU, USU.CODUSU",
                        "  FROM ZV_PAP PAP INNER JOIN ZV_PAPXUSU USU ON USU.FILPAP = PAP.CODFIL AND USU.SEQPAP = PAP.SEQUEN",
                        " WHERE USU.FILUSU = :PFILUSU AND USU.CODUSU = :PCODUSU",
                        " ORDER BY PAP.DESPAP"});
    // Roles wait in memory like the user's row, so that GravaUsuarioBanco can apply both inside
    // the same transaction.
    qrPapeisUSU->CachedUpdates = true;
    qrPapeisUSU->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    updPapeisUSU = new TZELVARUpdateSQL(this);
    updPapeisUSU->InsertSQL().Add(QStringLiteral("insert into ZV_PAPXUSU (FILPAP, SEQPAP, FILUSU, CODUSU) values (:FILPAP, :SEQPAP, :FILUSU, :CODUSU)"));
    // The link has no other key than its four columns, so the stored row is found by the old value
    // of each of them.
    updPapeisUSU->DeleteSQL().Add(QStringLiteral("delete from ZV_PAPXUSU where FILUSU = :OLD_FILUSU and CODUSU = :OLD_CODUSU"));
    updPapeisUSU->DeleteSQL().Add(QStringLiteral("   and FILPAP = :OLD_FILPAP and SEQPAP = :OLD_SEQPAP"));
    updPapeisUSU->ModifySQL().Add(QStringLiteral("update ZV_PAPXUSU set FILPAP = :FILPAP, SEQPAP = :SEQPAP"));
    updPapeisUSU->ModifySQL().Add(QStringLiteral(" where FILUSU = :OLD_FILUSU and CODUSU = :OLD_CODUSU"));
    updPapeisUSU->ModifySQL().Add(QStringLiteral("   and FILPAP = :OLD_FILPAP and SEQPAP = :OLD_SEQPAP"));
    qrPapeisUSU->SetUpdateObject(updPapeisUSU);
    qrPapeis = nova({"SELECT * FROM ZV_PAP ORDER BY DESPAP"});
    qrPermissoesPAP = nova({"SELECT PERMIS FROM ZV_PAP WHERE CODFIL = :pCODFIL AND SEQUEN = :pSEQUEN"});
    // The server function composes the role-granted rights from the stored links.
    // PermissoesPapeisProvisorias reads it while a role change is tried out.
    qrPermissaoPapel = nova({"SELECT PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU, 'T') AS PERMIS",
                             "  FROM ZV_USU USU WHERE USU.FILUSU = :pfilusu AND USU.CODUSU = :pcodusu"});
}

// Bar on top, below it a splitter with the user's data on the left and rights and roles on the
// right. The page builders also fill members that the later steps and the event wiring rely on.
void TfrmUsuarios::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->addLayout(MontaBarra());

    auto* divisor = new QSplitter(this);
    auto* esquerda = new QWidget(divisor);
    auto* le = new QVBoxLayout(esquerda);
    pcDados = new QTabWidget(esquerda);
    MontaAbaIdentificacao();
    MontaAbaComplemento();
    MontaAbaPreferencias();
    MontaAbaCobranca();
    MontaAbaProjetos();
    le->addWidget(pcDados);
    le->addLayout(MontaLadoEsquerdo(esquerda));
    divisor->addWidget(esquerda);

    auto* direita = new QWidget(divisor);
    auto* ld = new QVBoxLayout(direita);
    pcPermissoes = new QTabWidget(direita);
    MontaAbaPermissoes();
    MontaAbaPapeis();
    ld->addWidget(pcPermissoes);
    divisor->addWidget(direita);
    l->addWidget(divisor, 1);

    // Comes last, as it connects widgets created by the builders above and takes the tree buttons
    // out of BotoesArvore.
    LigaEventosTela();
}

// The top bar: the lookup box, the buttons and the deactivated label.
QHBoxLayout* TfrmUsuarios::MontaBarra()
{
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Usuário:"), this));
    Localiza = new QComboBox(this);
    Localiza->setEditable(true);
    // The typed nickname is a search text; without this, pressing Enter would add it to the list
    // as if it were a user.
    Localiza->setInsertPolicy(QComboBox::NoInsert);
    Localiza->setMinimumWidth(160);
    barra->addWidget(Localiza);
    // The hints name the keys that keyPressEvent answers to: F10, Esc, F6 and F12. Keep the two in
    // step.
    btnScript = Botao(this, QStringLiteral("&Script"));
    BtnNovo = Botao(this, QStringLiteral("&Novo"), QStringLiteral("F10"));
    BtnDesfaz = Botao(this, QStringLiteral("&Desfaz"), QStringLiteral("Esc"));
    BtnDesativa = Botao(this, QStringLiteral("D&esativa"), QStringLiteral("F6"));
    OkBtn = Botao(this, QStringLiteral("O&K"), QStringLiteral("F12"));
    for (QToolButton* b : {btnScript, BtnNovo, BtnDesfaz, BtnDesativa, OkBtn})
        barra->addWidget(b);
    lbDesativado = new QLabel(QStringLiteral("Usuário desativado"), this);
    lbDesativado->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Hidden until EditaUsuario finds a row with a negative SIGNAT.
    lbDesativado->setVisible(false);
    barra->addWidget(lbDesativado);
    barra->addStretch();
    return barra;
}

// First page of the data. The widgets are given p1 as parent, so disabling pcDados in
// AjustaModoEdicao disables them with it, whatever their own setting is.
void TfrmUsuarios::MontaAbaIdentificacao()
{
    auto* p1 = new QWidget(pcDados);
    auto* f1 = new QFormLayout(p1);
    edCODUSU = linha(p1);
    // Branch and code are the key of the row. ObtemProximoCodigo draws them for a new user, and no
    // method here opens these two editors for typing.
    edCODUSU->setEnabled(false);
    cbFILUSU = new QComboBox(p1);
    cbFILUSU->setEnabled(false);
    edNOMUSU = linha(p1);
    edNOMUSU->setMaxLength(30);
    edAPEUSU = linha(p1);
    edAPEUSU->setMaxLength(TamanhoApelidoUsuario);
    cbSuperior = new QComboBox(p1);
    cbNIVUSU = new QComboBox(p1);
    // The item data is the level stored in NIVUSU, as text. 0 is also the level that
    // Administrador() looks for in the session, and a new user starts with 2.
    cbNIVUSU->addItem(QStringLiteral("Administrador"), QStringLiteral("0"));
    cbNIVUSU->addItem(QStringLiteral("Operador"), QStringLiteral("1"));
    cbNIVUSU->addItem(QStringLiteral("Vendedor"), QStringLiteral("2"));
    edCODEXT = linha(p1);
    edCODEXT->setMaxLength(10);
    edE_MAIL = linha(p1);
    edSNHPOP = linha(p1);
    // Shows dots. The stored value is not brought to the screen: CarregaTela puts eight blanks in
    // its place.
    edSNHPOP->setEchoMode(QLineEdit::Password);
    edCHVMAT = linha(p1);
    edSUPMAX = linha(p1);
    auto* filcod = new QHBoxLayout;
    filcod->addWidget(cbFILUSU);
    filcod->addWidget(edCODUSU);
    f1->addRow(QStringLiteral("Código"), filcod);
    f1->addRow(QStringLiteral("Nome"), edNOMUSU);
    f1->addRow(QStringLiteral("Apelido"), edAPEUSU);
    f1->addRow(QStringLiteral("Superior"), cbSuperior);
    f1->addRow(QStringLiteral("Nível"), cbNIVUSU);
    f1->addRow(QStringLiteral("Código Externo"), edCODEXT);
    f1->addRow(QStringLiteral("E-mail"), edE_MAIL);
    f1->addRow(QStringLiteral("Senha do E-mail"), edSNHPOP);
    f1->addRow(QStringLiteral("Cód. Matrícula"), edCHVMAT);
    f1->addRow(QStringLiteral("% Desconto Máximo Permitido para Supervisor"), edSUPMAX);
    pcDados->addTab(p1, QStringLiteral("&1 - Identificação"));
}

// Second page: the partner record that the user is tied to, and the marks kept as T or F. The
// partner's name is a label, filled by BuscaNomeParceiro and not editable.
void TfrmUsuarios::MontaAbaComplemento()
{
    auto* p2 = new QWidget(pcDados);
    auto* f2 = new QFormLayout(p2);
    cbFILCLI = new QComboBox(p2);
    edCODCLI = linha(p2);
    btParceiro = Botao(p2, QStringLiteral("..."));
    lbNOMCLI = new QLabel(p2);
    auto* par = new QHBoxLayout;
    par->addWidget(cbFILCLI);
    par->addWidget(edCODCLI);
    par->addWidget(btParceiro);
    f2->addRow(QStringLiteral("Parceiro"), par);
    f2->addRow(QString(), lbNOMCLI);
    ckFAZENQ = new QCheckBox(QStringLiteral("Faz pesquisas por telefone"), p2);
    ckFAZMON = new QCheckBox(QStringLiteral("Faz montagens"), p2);
    ckUSUCOB = new QCheckBox(QStringLiteral("Faz cobrança por telefone"), p2);
    // Has no column of its own: it is ticked when NUMPAL is not zero, and PreparaRegistroUsuario
    // can store zeros when it is off.
    ckPalm = new QCheckBox(QStringLiteral("Possui Palm?"), p2);
    edNUMPAL = linha(p2);
    cbCOMIMP = new QComboBox(p2);
    cbCOMIMP->addItem(QStringLiteral("Não tem"), QStringLiteral("0"));
    cbCOMIMP->addItem(QStringLiteral("Infravermelho"), QStringLiteral("1"));
    cbCOMIMP->addItem(QStringLiteral("Serial"), QStringLiteral("2"));
    for (QCheckBox* c : {ckFAZENQ, ckFAZMON, ckUSUCOB, ckPalm})
        f2->addRow(c);
    f2->addRow(QStringLiteral("Número do Palm"), edNUMPAL);
    f2->addRow(QStringLiteral("Comunicação com a impressora"), cbCOMIMP);
    pcDados->addTab(p2, QStringLiteral("&2 - Complemento"));
}

void TfrmUsuarios::MontaAbaPreferencias()
{
    auto* p3 = new QWidget(pcDados);
    auto* f3 = new QFormLayout(p3);
    ckCFGINI = new QCheckBox(QStringLiteral("Grava alterações da formatação de telas?"), p3);
    cbUsuarioIni = new QComboBox(p3);
    cbCtaDif = new QComboBox(p3);
    cbEstrutura = new QComboBox(p3);
    cbCtaGer = new QComboBox(p3);
    // Kept as a member, unlike the other captions, because FormShow hides it together with its
    // combo when the configuration has no TIPCCC_RAT.
    lbCtaGer = new QLabel(QStringLiteral("Conta gerencial para RAT"), p3);
    f3->addRow(ckCFGINI);
    f3->addRow(QStringLiteral("Assumir formatação de telas de acordo com o configurado p/ o usuário:"), cbUsuarioIni);
    f3->addRow(QStringLiteral("Estrutura de contas"), cbEstrutura);
    f3->addRow(QStringLiteral("Conta para diferenças financeiras"), cbCtaDif);
    f3->addRow(lbCtaGer, cbCtaGer);
    pcDados->addTab(p3, QStringLiteral("&3 - Preferências"));
}

void TfrmUsuarios::MontaAbaCobranca()
{
    auto* p4 = new QWidget(pcDados);
    auto* f4 = new QFormLayout(p4);
    edHORRATCOR = linha(p4);
    edPERRATCOB = linha(p4);
    edMINRATCOB = linha(p4);
    f4->addRow(QStringLiteral("Valor pago por hora cortesia"), edHORRATCOR);
    f4->addRow(QStringLiteral("% sobre hora cobrada"), edPERRATCOB);
    f4->addRow(QStringLiteral("Valor mínimo sobre hora cobrada"), edMINRATCOB);
    pcDados->addTab(p4, QStringLiteral("&4 - Cobrança"));
}

void TfrmUsuarios::MontaAbaProjetos()
{
    auto* p5 = new QWidget(pcDados);
    auto* f5 = new QFormLayout(p5);
    // Creates the seven editors in the order of ColunasHoras. They show h:mm, while the row keeps
    // minutes.
    for (int i = 0; i < 7; ++i) {
        edHoras[i] = linha(p5);
        f5->addRow(QStringLiteral("Tempo dedicada a projeto: ") + QString::fromUtf8(NomesDias[i]), edHoras[i]);
    }
    edINDPRO = linha(p5);
    f5->addRow(QStringLiteral("Índice de produtividade"), edINDPRO);
    pcDados->addTab(p5, QStringLiteral("&5 - Projetos"));
}

// The fields under the pages, two pairs of label and field a line.
QGridLayout* TfrmUsuarios::MontaLadoEsquerdo(QWidget* esquerda)
{
    auto* lado = new QGridLayout;
    int r = 0;
    auto adiciona = [&](const QString& rotulo, QWidget* w) {
        lado->addWidget(new QLabel(rotulo, esquerda), r / 2, (r % 2) * 2);
        lado->addWidget(w, r / 2, (r % 2) * 2 + 1);
        ++r;
    };
    edMINDAT = linha(esquerda);
    edMAXDAT = linha(esquerda);
    cbFILATV = new QComboBox(esquerda);
    cbCODCTR = new QComboBox(esquerda);
    cbCODSET = new QComboBox(esquerda);
    edSenha = linha(esquerda);
    edSenha->setEchoMode(QLineEdit::Password);
    edConfirma = linha(esquerda);
    edConfirma->setEchoMode(QLineEdit::Password);
    edVALSEN = linha(esquerda);
    edVALSEN->setToolTip(QStringLiteral("Se a data de validade da senha ficar em branco o sistema preenche automaticamente "
                                        "de acordo com o tempo de expiração da senha"));
    edPERCOM = linha(esquerda);
    edLIMCRE = linha(esquerda);
    edPATZQB = linha(esquerda);
    edLIMCOM = linha(esquerda);
    edPRZPAG_MIN = linha(esquerda);
    edPRZPAG_MAX = linha(esquerda);
    adiciona(QStringLiteral("Dias antes"), edMINDAT);
    adiciona(QStringLiteral("Dias depois"), edMAXDAT);
    adiciona(QStringLiteral("Unidade:"), cbFILATV);
    adiciona(QStringLiteral("Unidade de Negócios"), cbCODCTR);
    adiciona(QStringLiteral("Setor"), cbCODSET);
    adiciona(QStringLiteral("Senha"), edSenha);
    adiciona(QStringLiteral("Confirmação"), edConfirma);
    adiciona(QStringLiteral("Validade"), edVALSEN);
    adiciona(QStringLiteral("Comissão"), edPERCOM);
    adiciona(QStringLiteral("Limite de Crédito"), edLIMCRE);
    btPATZQB = Botao(esquerda, QStringLiteral("..."));
    // Editor and button share one widget, so the pair takes a single cell of the grid; the zero
    // margins keep it level with the other editors.
    auto* pastaBI = new QWidget(esquerda);
    auto* lpb = new QHBoxLayout(pastaBI);
    lpb->setContentsMargins(0, 0, 0, 0);
    lpb->addWidget(edPATZQB);
    lpb->addWidget(btPATZQB);
    adiciona(QStringLiteral("Pasta BI"), pastaBI);
    adiciona(QStringLiteral("Limite de Compra"), edLIMCOM);
    adiciona(QStringLiteral("Prazo médio mínimo"), edPRZPAG_MIN);
    adiciona(QStringLiteral("Prazo médio máximo"), edPRZPAG_MAX);
    return lado;
}

// The rights tree with its buttons and legend.
void TfrmUsuarios::MontaAbaPermissoes()
{
    auto* pp = new QWidget(pcPermissoes);
    auto* lp = new QVBoxLayout(pp);
    auto* bt = new QHBoxLayout;
    TreeView = new QTreeWidget(pp);
    TreeView->setHeaderHidden(true);
    // Built before LigaEventosTela connects itemChanged, so creating the nodes does not run
    // ArvoreAlterada.
    MontaArvorePermissoes(TreeView, true);
    auto* expande = Botao(pp, QStringLiteral("&Expande"));
    auto* contrai = Botao(pp, QStringLiteral("&Contrai"));
    auto* marca = Botao(pp, QStringLiteral("&Marca"));
    auto* limpa = Botao(pp, QStringLiteral("&Limpa"));
    auto* busca = Botao(pp, QStringLiteral("&Busca"));
    // The order matters: LigaEventosTela reads this list by position, from expand at 0 to search
    // at 4. EditaUsuario and AjustaModoEdicao use it to enable the five buttons as a group.
    BotoesArvore = {expande, contrai, marca, limpa, busca};
    for (QToolButton* b : BotoesArvore)
        bt->addWidget(b);
    bt->addStretch();
    lp->addLayout(bt);
    lp->addWidget(TreeView, 1);
    auto* legenda = new QHBoxLayout;
    auto* imagem = Botao(pp, QString(), QStringLiteral("Legenda"));
    imagem->setEnabled(false);
    legenda->addWidget(imagem);
    legenda->addWidget(new QLabel(QStringLiteral("Permissão Concedida por Papéis"), pp));
    legenda->addStretch();
    lp->addLayout(legenda);
    pcPermissoes->addTab(pp, QStringLiteral("Permissões"));
}

// The user's roles.
void TfrmUsuarios::MontaAbaPapeis()
{
    auto* pg = new QWidget(pcPermissoes);
    auto* lg = new QVBoxLayout(pg);
    auto* bp = new QHBoxLayout;
    btIncluiPapel = Botao(pg, QStringLiteral("Incluir Papel"));
    btExcluiPapel = Botao(pg, QStringLiteral("Excluir item"));
    dbPapeisCombo = new QComboBox(pg);
    bp->addWidget(btIncluiPapel);
    bp->addWidget(btExcluiPapel);
    bp->addWidget(dbPapeisCombo, 1);
    lg->addLayout(bp);
    dbPapeis = new QTableView(pg);
    // The model stands between the query and the grid. After a change to qrPapeisUSU the methods
    // here call Recarrega, so that the grid shows the new rows.
    m_modeloPapeis = new TZDataSetModel(qrPapeisUSU, this);
    dbPapeis->setModel(m_modeloPapeis);
    // Nothing is typed in the grid. A role comes in through the combo and goes out through the
    // button, which also recompute the rights.
    dbPapeis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbPapeis->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbPapeis->horizontalHeader()->setStretchLastSection(true);
    lg->addWidget(dbPapeis, 1);
    pcPermissoes->addTab(pg, QStringLiteral("Papéis"));
}

void TfrmUsuarios::LigaEventosTela()
{
    QToolButton* expande = BotoesArvore[0];
    QToolButton* contrai = BotoesArvore[1];
    QToolButton* marca = BotoesArvore[2];
    QToolButton* limpa = BotoesArvore[3];
    QToolButton* busca = BotoesArvore[4];
    // Upper case and trimming of name and nickname.
    for (QLineEdit* e : {edNOMUSU, edAPEUSU})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText sends the cursor to the end, so its place is kept and put back; otherwise
            // typing in the middle of a name would jump. setText does not raise textEdited, so the
            // handler does not call itself.
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    // The blanks at the ends go when the editor is left, not while typing, where a blank between
    // two names must be possible. The nickname gets its trim in GravaTela.
    connect(edNOMUSU, &QLineEdit::editingFinished, edNOMUSU, [this] { edNOMUSU->setText(edNOMUSU->text().trimmed().toUpper()); });
    connect(edCODEXT, &QLineEdit::editingFinished, this, &TfrmUsuarios::edCODEXTExit);
    connect(edCHVMAT, &QLineEdit::editingFinished, this, &TfrmUsuarios::edCHVMATExit);
    connect(edCODCLI, &QLineEdit::editingFinished, this, [this] {
        // Runs the partner search for a typed code while the row is being edited. Partner codes
        // are right-aligned in six places, so "123" is passed as three blanks and 123; GravaTela
        // stores them in the same form.
        if (Usuario->Active() && Usuario->State() != TZDataSetState::dsBrowse && !edCODCLI->text().trimmed().isEmpty())
            Confirma(CodigoCombo(cbFILCLI).toString(), edCODCLI->text().trimmed().rightJustified(6, QLatin1Char(' ')));
    });
    connect(btPATZQB, &QToolButton::clicked, this, &TfrmUsuarios::btPATZQBClick);
    // Empty keys, so the search starts from no partner in particular.
    connect(btParceiro, &QToolButton::clicked, this, [this] { Confirma(QString(), QString()); });
    for (int i = 0; i < 7; ++i)
        connect(edHoras[i], &QLineEdit::editingFinished, edHoras[i], [e = edHoras[i]] {
            // An empty or valid time is rewritten in its normal form. An invalid one stays as
            // typed, for the user to see and for LeMensagensHoras to report on saving.
            if (e->text().trimmed().isEmpty() || VerificaMinutosHora(e->text().trimmed()))
                e->setText(NormalizaHoraDia(e->text()));
        });
    // Also fires when CarregaTela changes the tick, so number and printer link follow the loaded
    // row without further code.
    connect(ckPalm, &QCheckBox::toggled, this, [this](bool b) {
        edNUMPAL->setEnabled(b);
        cbCOMIMP->setEnabled(b);
        edNUMPAL->setStyleSheet(b ? Amarelo : Cinza);
        cbCOMIMP->setStyleSheet(b ? Amarelo : Cinza);
    });
    // Picking from the list and pressing Enter in the editor both select the user. The signal
    // activated comes from the user's choice and not from setCurrentIndex, so refilling the list
    // selects nobody.
    connect(Localiza, &QComboBox::activated, this, [this] { LocalizaExit(); });
    connect(Localiza->lineEdit(), &QLineEdit::returnPressed, this, &TfrmUsuarios::LocalizaExit);
    connect(BtnNovo, &QToolButton::clicked, this, &TfrmUsuarios::BtnNovoClick);
    connect(OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(BtnDesativa, &QToolButton::clicked, this, &TfrmUsuarios::BtnDesativaClick);
    connect(BtnDesfaz, &QToolButton::clicked, this, &TfrmUsuarios::BtnDesfazClick);
    connect(btnScript, &QToolButton::clicked, this, &TfrmUsuarios::btnScriptClick);
    connect(expande, &QToolButton::clicked, TreeView, &QTreeWidget::expandAll);
    connect(contrai, &QToolButton::clicked, TreeView, &QTreeWidget::collapseAll);
    // The purchase limit is refreshed by hand after a change to the whole tree, so that it does
    // not depend on whether MarcaTodosNos raises itemChanged for node 72.
    connect(marca, &QToolButton::clicked, this, [this] { MarcaTodosNos(TreeView, true); AtualizaLimiteCompra(); });
    connect(limpa, &QToolButton::clicked, this, [this] { MarcaTodosNos(TreeView, false); AtualizaLimiteCompra(); });
    connect(busca, &QToolButton::clicked, this, [this] { MostraBuscaArvore(TreeView); });
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* no, int) { ArvoreAlterada(no); });
    connect(btIncluiPapel, &QToolButton::clicked, this, &TfrmUsuarios::btIncluiPapelClick);
    connect(btExcluiPapel, &QToolButton::clicked, this, &TfrmUsuarios::btExcluiPapelClick);
    // Reacts to a choice by the user only; clearing the combo from code adds no role.
    connect(dbPapeisCombo, &QComboBox::activated, this, [this] { dbPapeisCloseUp(dbPapeisCombo->currentText()); });
}

// ------------------------------------------------------------------ helpers

QString TfrmUsuarios::Dono() const
{
    // Answers the schema owner in upper case without outer blanks, the form in which nicknames are
    // compared here.
    QString dono;
    ObtemDonoEsquema(false, dono);
    return dono.trimmed().toUpper();
}

// Tells whether a nickname is the schema owner's. Asked of ApelidoUsuario, it decides who may set
// another user's password, change the validity date and open the script window.
bool TfrmUsuarios::EhDono(const QString& apelido) const
{
    return apelido.trimmed().toUpper() == Dono();
}

// Looks at the level of the user who is logged in, not of the user on the screen, whose level is
// in NIVUSU.
bool TfrmUsuarios::Administrador() const
{
    return NivelUsuario == 0;
}

// A right counts when its node is ticked or when a role grants it. Ticks are read from the tree
// and not from PERMIS, so the checks before saving see changes that the row does not have yet.
bool TfrmUsuarios::Concedida(int numero) const
{
    return NoMarcado(TreeView, numero) || PosicaoConcedida(m_perpap, numero);
}

// The purchase limit can be typed while right 72 is held, by a tick or by a role. This changes
// just the editor; ConferePermissoesUsuario clears a leftover value when the right is gone.
void TfrmUsuarios::AtualizaLimiteCompra()
{
    QTreeWidgetItem* no = NoPermissao(TreeView, 72);
    // A role-granted right may have no tick and is known by its picture. If the tree has no node
    // 72 the editor stays closed.
    const bool ligado = no && (no->checkState(0) == Qt::Checked || no->data(0, PapelImagem).toInt() == ImagemPermissaoPapel);
    edLIMCOM->setEnabled(ligado);
    edLIMCOM->setStyleSheet(ligado ? Branco : Cinza);
}

// Runs after a tick made by the user: applies the rules that tie nodes to each other, then adjusts
// the editors that depend on rights 72 and 400.
void TfrmUsuarios::ArvoreAlterada(QTreeWidgetItem* no)
{
    // While MostraPermissoes fills the tree, the ticks come from the stored strings; applying the
    // marking rules then would change rights nobody touched.
    if (m_carregando)
        return;
    // AplicaRegrasMarcacao may tick other nodes, and each would call this handler again. The
    // former state of the block is put back rather than simply switching it off.
    const bool b = TreeView->blockSignals(true);
    AplicaRegrasMarcacao(no);
    TreeView->blockSignals(b);
    const int n = NumeroNoPermissao(no);
    if (n == 72)
        AtualizaLimiteCompra();
    // Node 400 opens the BI folder. A session that is neither administrator nor holder of right 4
    // leaves the editor as it is.
    if (n == 400 && (Administrador() || TemPermissao(4))) {
        const bool ligado = no->checkState(0) == Qt::Checked;
        edPATZQB->setEnabled(ligado);
        edPATZQB->setStyleSheet(ligado ? Branco : Cinza);
    }
}

// Shows the name of the row's partner, and writes it to the row when that is being edited. An
// unknown or empty key gives an empty name, which ConfereCamposUsuario takes as an invalid code.
void TfrmUsuarios::BuscaNomeParceiro()
{
    lbNOMCLI->clear();
    if (!Usuario->Active() || Usuario->IsEmpty())
        return;
    // The query may still be open from the previous partner; it is closed so that the new
    // parameters take effect on opening.
    Parceiro->Close();
    Parceiro->ParamByName(QStringLiteral("FILCLI")).SetValue(Usuario->FieldByName(QStringLiteral("FILCLI")).Value());
    Parceiro->ParamByName(QStringLiteral("CODCLI")).SetValue(Usuario->FieldByName(QStringLiteral("CODCLI")).Value());
    Parceiro->Open();
    const QString nome = Parceiro->IsEmpty() ? QString() : Parceiro->FieldByName(QStringLiteral("NOME_COMPLETO")).AsString();
    // NOMCLI comes from the join and is not in ColunasGravadas, so it serves the screen and the
    // checks and is not saved. In browse state the field is left alone.
    if (Usuario->State() != TZDataSetState::dsBrowse)
        Usuario->FieldByName(QStringLiteral("NOMCLI")).SetAsString(nome);
    lbNOMCLI->setText(nome);
}

// The row's values into the editors.
void TfrmUsuarios::CarregaTela()
{
    // Keeps ArvoreAlterada quiet meanwhile. Both ways out of this method must set it back, or
    // later ticks would go unnoticed.
    m_carregando = true;
    auto v = [this](const char* c) { return Usuario->FieldByName(C(c)).AsString(); };
    // A null becomes an empty editor and not 0, so the two can be told apart. Fifteen digits avoid
    // binary noise: 0.1 shows as "0.1". Level and sector codes pass through here too, giving "2"
    // and not "2.0", as the combos expect.
    auto num = [this](const char* c) {
        const TZField& f = Usuario->FieldByName(C(c));
        return f.IsNull() ? QString() : QString::number(f.AsFloat(), 'g', 15);
    };
    const bool vazio = !Usuario->Active() || Usuario->IsEmpty();
    // Without a row the line editors are emptied, except for the lookup box, whose text is what
    // the user searched for.
    if (vazio) {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e != Localiza->lineEdit())
                e->clear();
        m_carregando = false;
        return;
    }
    edCODUSU->setText(v("CODUSU").trimmed());
    DefineCombo(cbFILUSU, v("FILUSU"));
    edNOMUSU->setText(v("NOMUSU"));
    edAPEUSU->setText(v("APEUSU"));
    {
        // Same composition as FILCODSUP in the Superior query. The search goes by this key because
        // two supervisors may have the same name.
        const QString chave = v("FILSUP") + v("CODSUP");
        int i = -1;
        // The combo starts with a blank item whose data is empty too; the test on chave keeps an
        // empty key from matching it, and the index stays -1. GravaTela stores null for both.
        for (int k = 0; k < cbSuperior->count(); ++k)
            if (cbSuperior->itemData(k).toString() == chave && !chave.isEmpty())
                i = k;
        cbSuperior->setCurrentIndex(i);
    }
    DefineCombo(cbNIVUSU, num("NIVUSU"));
    edCODEXT->setText(v("CODEXT"));
    // Remembered so that ConfereCamposUsuario looks for duplicates only when the code was changed.
    m_codextCarregado = v("CODEXT");
    edE_MAIL->setText(v("E_MAIL"));
    // Eight blanks hint that a password is stored without showing it. ConfereSenhasUsuario trims
    // them to nothing and leaves the stored one alone, so an untouched editor changes nothing.
    edSNHPOP->setText(v("SNHPOP").isEmpty() ? QString() : QStringLiteral("        "));
    edCHVMAT->setText(v("CHVMAT"));
    edSUPMAX->setText(num("SUPMAX"));
    DefineCombo(cbFILCLI, v("FILCLI"));
    edCODCLI->setText(v("CODCLI").trimmed());
    lbNOMCLI->setText(v("NOMCLI"));
    ckFAZENQ->setChecked(v("FAZENQ") == QLatin1String("T"));
    ckFAZMON->setChecked(v("FAZMON") == QLatin1String("T"));
    ckUSUCOB->setChecked(v("USUCOB") == QLatin1String("T"));
    ckPalm->setChecked(Usuario->FieldByName(QStringLiteral("NUMPAL")).AsInteger() != 0);
    edNUMPAL->setText(num("NUMPAL"));
    DefineCombo(cbCOMIMP, num("COMIMP"));
    ckCFGINI->setChecked(v("CFGINI") == QLatin1String("T"));
    DefineCombo(cbUsuarioIni, v("USUINI"));
    {
        // Numbers of the chart are kept right-aligned to 10, as the account lists give them.
        const QString chave = v("FILDIF") + QLatin1Char('|') + PreencheEsquerda(v("SEQDIF"), QLatin1Char(' '), 10) + QLatin1Char('|') + v("TIPDIF");
        // The key has three parts, such as branch, "      1234" and type with bars between; the
        // sequence must have the same width as in the item data or findData misses it and the
        // combo shows no choice.
        cbCtaDif->setCurrentIndex(cbCtaDif->findData(chave));
    }
    {
        const QString chave = v("FILECT").trimmed() + QLatin1Char('|') + PreencheEsquerda(v("SEQECT"), QLatin1Char(' '), 10);
        // Item 0 is the blank one. It is picked outright for an empty key, since the composed text
        // would still hold a bar and blanks and match nothing.
        cbEstrutura->setCurrentIndex(v("FILECT").trimmed().isEmpty() ? 0 : cbEstrutura->findData(chave));
        const QString ger = v("FILGER") + QLatin1Char('|') + PreencheEsquerda(v("SEQGER"), QLatin1Char(' '), 10) + QLatin1Char('|') + v("TIPGER");
        cbCtaGer->setCurrentIndex(v("FILGER").isEmpty() ? 0 : cbCtaGer->findData(ger));
    }
    edHORRATCOR->setText(num("HORRATCOR"));
    edPERRATCOB->setText(num("PERRATCOB"));
    edMINRATCOB->setText(num("MINRATCOB"));
    for (int i = 0; i < 7; ++i) {
        // Minutes to h:mm: 510 gives 510 / 60 = 8 and 510 % 60 = 30, shown as 8:30. The minutes
        // are padded to two places, so 485 shows as 8:05.
        const int m = Usuario->FieldByName(C(ColunasHoras[i])).AsInteger();
        edHoras[i]->setText(QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0')));
    }
    edINDPRO->setText(num("INDPRO"));
    edMINDAT->setText(num("MINDAT"));
    edMAXDAT->setText(num("MAXDAT"));
    {
        const QString f = v("FILATV");
        // An empty FILATV selects the row of no fixed branch, and not the blank state of the
        // combo.
        cbFILATV->setCurrentIndex(cbFILATV->findData(f.isEmpty() ? QStringLiteral("###") : f));
    }
    DefineCombo(cbCODCTR, num("CODCTR"));
    DefineCombo(cbCODSET, num("CODSET"));
    const QDate validade = Usuario->FieldByName(QStringLiteral("VALSEN")).AsDate();
    edVALSEN->setText(validade.isValid() ? validade.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // The text as loaded. ConfereSenhasUsuario compares it with the editor to tell whether the
    // date was left untouched.
    m_valsenCarregada = edVALSEN->text();
    edPERCOM->setText(num("PERCOM"));
    edLIMCRE->setText(num("LIMCRE"));
    edPATZQB->setText(v("PATZQB"));
    edLIMCOM->setText(num("LIMCOM"));
    edPRZPAG_MIN->setText(num("PRZPAG_MIN"));
    edPRZPAG_MAX->setText(num("PRZPAG_MAX"));
    m_carregando = false;
}

// The editors into the row (in edit or insert state).
void TfrmUsuarios::GravaTela()
{
    // Nothing can be written in browse state, so the caller must have called Edit or Append.
    // Hours, both passwords and the key are not copied here: LeMensagensHoras,
    // ConfereSenhasUsuario and ObtemProximoCodigo deal with them.
    if (!Usuario->Active() || Usuario->State() == TZDataSetState::dsBrowse)
        return;
    // Writes a field only if its value really differs, so that formatting alone, such as padding
    // or 1.50 against 1.5, does not mark the field as changed.
    auto poe = [this](const char* c, const QVariant& valor) {
        TZField& f = Usuario->FieldByName(C(c));
        if (Difere(f.Value(), valor))
            f.SetValue(valor);
    };
    auto texto = [](QLineEdit* e) { return QVariant(e->text().trimmed()); };
    auto flag = [](QCheckBox* c) { return QVariant(c->isChecked() ? QStringLiteral("T") : QStringLiteral("F")); };
    poe("NOMUSU", edNOMUSU->text().trimmed().toUpper());
    poe("APEUSU", edAPEUSU->text().trimmed().toUpper());
    if (cbSuperior->currentIndex() >= 0 && !cbSuperior->currentText().isEmpty()) {
        const QString chave = cbSuperior->currentData().toString();
        // Moves the cursor of Superior to the chosen supervisor; the two lines below read the key
        // from there. Splitting the joined text instead would need to know the width of the branch
        // code.
        Superior->Locate(QStringLiteral("FILCODSUP"), chave);
        poe("FILSUP", Superior->FieldByName(QStringLiteral("FILUSU")).AsString());
        poe("CODSUP", Superior->FieldByName(QStringLiteral("CODUSU")).AsString());
    } else {
        poe("FILSUP", QVariant());
        poe("CODSUP", QVariant());
    }
    poe("NIVUSU", CodigoCombo(cbNIVUSU));
    poe("CODEXT", texto(edCODEXT));
    poe("E_MAIL", texto(edE_MAIL));
    poe("CHVMAT", texto(edCHVMAT));
    poe("SUPMAX", texto(edSUPMAX));
    poe("FILCLI", CodigoCombo(cbFILCLI));
    // Aligned to six places, as the partner table keeps its codes and as the search gets them.
    poe("CODCLI", edCODCLI->text().trimmed().isEmpty() ? QVariant() : QVariant(edCODCLI->text().trimmed().rightJustified(6, QLatin1Char(' '))));
    poe("FAZENQ", flag(ckFAZENQ));
    poe("FAZMON", flag(ckFAZMON));
    poe("USUCOB", flag(ckUSUCOB));
    // With the tick off the row's own value is written back, which poe sees as no change. The
    // zeros for a user without a Palm come later, in PreparaRegistroUsuario.
    poe("NUMPAL", ckPalm->isChecked() ? texto(edNUMPAL) : Usuario->FieldByName(QStringLiteral("NUMPAL")).Value());
    poe("COMIMP", ckPalm->isChecked() ? CodigoCombo(cbCOMIMP) : Usuario->FieldByName(QStringLiteral("COMIMP")).Value());
    poe("CFGINI", flag(ckCFGINI));
    if (cbUsuarioIni->currentIndex() >= 0 && !cbUsuarioIni->currentText().trimmed().isEmpty()) {
        QString fil, cod;
        // The combo's data is turned into branch and code. If no user is found for it, both fields
        // keep what they had.
        if (LocalizaUsuario(cbUsuarioIni->currentData().toString(), fil, cod)) {
            poe("FILINI", fil);
            poe("CODINI", cod);
        }
    } else {
        poe("FILINI", QVariant());
        poe("CODINI", QVariant());
    }
    // The data splits into branch, sequence and type. The blank item yields a single empty part
    // and no selection yields none, so the test for three parts stores null in both cases.
    const QStringList dif = cbCtaDif->currentIndex() >= 0 ? cbCtaDif->currentData().toString().split(QLatin1Char('|')) : QStringList();
    poe("FILDIF", dif.size() == 3 ? QVariant(dif[0]) : QVariant());
    poe("SEQDIF", dif.size() == 3 ? QVariant(dif[1]) : QVariant());
    poe("TIPDIF", dif.size() == 3 ? QVariant(dif[2]) : QVariant());
    // Index 0 is the blank item, so it is left out here. This key has two parts, as
    // MontaArvoreEstrutura composes it.
    const QStringList ect = cbEstrutura->currentIndex() > 0 ? cbEstrutura->currentData().toString().split(QLatin1Char('|')) : QStringList();
    poe("FILECT", ect.size() == 2 ? QVariant(ect[0].trimmed()) : QVariant());
    poe("SEQECT", ect.size() == 2 ? QVariant(ect[1]) : QVariant());
    const QStringList ger = cbCtaGer->currentIndex() > 0 ? cbCtaGer->currentData().toString().split(QLatin1Char('|')) : QStringList();
    poe("FILGER", ger.size() == 3 ? QVariant(ger[0]) : QVariant());
    poe("SEQGER", ger.size() == 3 ? QVariant(ger[1]) : QVariant());
    poe("TIPGER", ger.size() == 3 ? QVariant(ger[2]) : QVariant());
    poe("HORRATCOR", texto(edHORRATCOR));
    poe("PERRATCOB", texto(edPERRATCOB));
    poe("MINRATCOB", texto(edMINRATCOB));
    poe("INDPRO", texto(edINDPRO));
    poe("MINDAT", texto(edMINDAT));
    poe("MAXDAT", texto(edMAXDAT));
    // Undoes the "###" of the Filial query: the mark must not reach the database as if it were a
    // branch.
    const QString filatv = cbFILATV->currentIndex() >= 0 ? cbFILATV->currentData().toString() : QString();
    poe("FILATV", filatv == QLatin1String("###") || filatv.isEmpty() ? QVariant() : QVariant(filatv));
    poe("CODCTR", CodigoCombo(cbCODCTR));
    poe("CODSET", CodigoCombo(cbCODSET));
    const QDate validade = QDate::fromString(edVALSEN->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Taken only when the editor is open, that is, when the schema owner is logged in; for others
    // the stored date remains. A text that is no date in the form dd/MM/yyyy is stored as null.
    if (edVALSEN->isEnabled())
        poe("VALSEN", validade.isValid() ? QVariant(QDateTime(validade, QTime(0, 0))) : QVariant());
    poe("PERCOM", texto(edPERCOM));
    poe("LIMCRE", texto(edLIMCRE));
    poe("PATZQB", texto(edPATZQB));
    poe("LIMCOM", texto(edLIMCOM));
    poe("PRZPAG_MIN", texto(edPRZPAG_MIN));
    poe("PRZPAG_MAX", texto(edPRZPAG_MAX));
}

// ------------------------------------------------------------------ opening and the list

void TfrmUsuarios::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window, and must not reload the tables. The property is set before FormShow, so a further
    // show event during it does not start it again.
    if (!e->spontaneous() && !property("zvAberto").toBool()) {
        setProperty("zvAberto", true);
        FormShow();
    }
}

// Composes the SELECT for the session, opens it and refills the lookup list. It leaves the cursor
// on the first row, so callers that want a given user must locate it afterwards.
void TfrmUsuarios::AbreQueryUsuario()
{
    const QString dono = Dono();
    TZQuery conta(ConexaoPadrao());
    conta.SQL().Add(QStringLiteral("SELECT COUNT(*) AS NREG FROM ZV_USU WHERE APEUSU <> :DONO"));
    conta.ParamByName(QStringLiteral("DONO")).SetAsString(dono);
    conta.Open();
    // The owner's row is hidden when more than one other user exists. With just one other user the
    // owner is still listed, so that a new installation can be set up.
    const bool escondeDono = conta.FieldByName(QStringLiteral("NREG")).AsInteger() > 1;

    Usuario->Close();
    Usuario->SQL().Clear();
    QStringList colunas;
    for (const char* c : ColunasGravadas)
        colunas << QStringLiteral("USU.") + C(c);
    Usuario->SQL().Add(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(","));
    // Nickname of the user whose screen layout is taken over; CarregaTela uses it to select the
    // item in cbUsuarioIni.
    Usuario->SQL().Add(QStringLiteral("       (SELECT U2.APEUSU FROM ZV_USU U2 WHERE U2.FILUSU = USU.FILINI AND U2.CODUSU = USU.CODINI) AS USUINI,"));
    Usuario->SQL().Add(QStringLiteral("       TRIM(ECT.TITECT) AS TITECT,"));
    Usuario->SQL().Add(QStringLiteral("       SUBSTR(COD_TITCTA(DIF.CODFIL, DIF.SEQUEN), 1, 255) AS TITCTA,"));
    Usuario->SQL().Add(QStringLiteral("       CAST(COALESCE(USU.FILSUP,'') || COALESCE(USU.CODSUP,'') AS VARCHAR(9)) AS FILCODSUP,"));
    Usuario->SQL().Add(QStringLiteral("       (SELECT S.NOMUSU FROM ZV_USU S WHERE S.FILUSU = USU.FILSUP AND S.CODUSU = USU.CODSUP) AS SUPERIOR,"));
    // Role-granted rights as the server composes them. MostraPermissoes takes them into m_perpap
    // when a row is loaded.
    Usuario->SQL().Add(QStringLiteral("       PERMISSOESUSUARIO(USU.FILUSU, USU.CODUSU, 'T') AS PERPAP,"));
    Usuario->SQL().Add(QStringLiteral("       TRIM(COALESCE(CLI.NOMCLI,'') || ' ' || TRIM(COALESCE(CLI.ULTNOM,''))) AS NOMCLI"));
    Usuario->SQL().Add(QStringLiteral("  FROM ZV_USU USU"));
    // An inner join: a user is listed only if the partner in FILCLI and CODCLI exists. This is why
    // the partner is mandatory on saving. The joins below are outer ones, as accounts may be
    // missing.
    Usuario->SQL().Add(QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = USU.FILCLI AND CLI.CODCLI = USU.CODCLI"));
    Usuario->SQL().Add(QStringLiteral("  LEFT JOIN ZV_ECT ECT ON USU.FILECT = ECT.CODFIL AND USU.SEQECT = ECT.SEQUEN"));
    Usuario->SQL().Add(QStringLiteral("  LEFT JOIN ZV_CTA DIF ON USU.FILDIF = DIF.CODFIL AND USU.SEQDIF = DIF.SEQUEN"));
    Usuario->SQL().Add(QStringLiteral("                      AND USU.TIPDIF = DIF.TIPCTA"));
    if (escondeDono) {
        Usuario->SQL().Add(QStringLiteral(" WHERE USU.APEUSU <> :DONO"));
        // Set inside the condition because without the WHERE line the statement has no such
        // parameter.
        Usuario->ParamByName(QStringLiteral("DONO")).SetAsString(dono);
    }
    // Who is neither administrator nor holder of right 4 gets a list with just the own row.
    if (!(Administrador() || TemPermissao(4))) {
        // Continues the WHERE of the owner filter if there is one, and otherwise starts it.
        Usuario->SQL().Add(escondeDono ? QStringLiteral("   AND ") : QStringLiteral(" WHERE "));
        Usuario->SQL().Add(QStringLiteral("USU.FILUSU = :FILTROFIL AND USU.CODUSU = :FILTROCOD"));
        Usuario->ParamByName(QStringLiteral("FILTROFIL")).SetAsString(FilialUsuario);
        Usuario->ParamByName(QStringLiteral("FILTROCOD")).SetAsString(CodigoUsuario);
    }
    Usuario->SQL().Add(QStringLiteral(" ORDER BY USU.APEUSU"));
    Usuario->Open();
    // Refilling would lose what stands in the lookup box, so the text is kept and put back.
    // Signals are blocked meanwhile.
    const QString texto = Localiza->currentText();
    const bool b = Localiza->blockSignals(true);
    Localiza->clear();
    for (Usuario->First(); !Usuario->Eof(); Usuario->Next())
        Localiza->addItem(Usuario->FieldByName(QStringLiteral("APEUSU")).AsString());
    Localiza->setCurrentIndex(-1);
    Localiza->setEditText(texto);
    Localiza->blockSignals(b);
    Usuario->First();
}

// Nicknames are stored in upper case, so the search text is brought to that form. An empty text
// leaves the cursor where it is.
void TfrmUsuarios::PosicionaApelido(const QString& apelido)
{
    if (!apelido.trimmed().isEmpty())
        Usuario->Locate(QStringLiteral("APEUSU"), apelido.trimmed().toUpper());
}

// First load of the window. The combos are filled before CarregaTela runs, as it selects items by
// their data and would find nothing in empty lists.
void TfrmUsuarios::FormShow()
{
    pcDados->setCurrentIndex(0);
    pcPermissoes->setCurrentIndex(0);
    try {
        PreencheComboDominio(cbFILUSU, 31);
        PreencheComboDominio(cbFILCLI, 31);
        PreencheComboDominio(cbCODSET, 24);
        PreencheComboDominio(cbCODCTR, 38);
        cbCODSET->setCurrentIndex(-1);
        cbCODCTR->setCurrentIndex(-1);
        const bool livre = Administrador() || TemPermissao(4);
        for (QWidget* w : std::initializer_list<QWidget*>{cbSuperior, edMINDAT, edMAXDAT, cbNIVUSU, edPERCOM})
            w->setProperty("zvBloqueado", !livre);
        // Part of the try block: if the main query or one of the lists cannot be opened, the
        // window reports it once and closes.
        AbreQueryUsuario();
        Superior->Close();
        Superior->Open();
        cbSuperior->clear();
        // The blank item lets the user take the supervisor away; GravaTela then stores null in
        // both columns.
        cbSuperior->addItem(QString(), QString());
        for (Superior->First(); !Superior->Eof(); Superior->Next())
            cbSuperior->addItem(Superior->FieldByName(QStringLiteral("NOMUSU")).AsString(),
                                Superior->FieldByName(QStringLiteral("FILCODSUP")).AsString());
        Filial->Close();
        Filial->Open();
        cbFILATV->clear();
        for (Filial->First(); !Filial->Eof(); Filial->Next())
            cbFILATV->addItem(Filial->FieldByName(QStringLiteral("NOMFIL")).AsString(), Filial->FieldByName(QStringLiteral("CODFIL")).AsString());
        qr_CtaDif->Close();
        qr_CtaDif->Open();
        cbCtaDif->clear();
        cbCtaDif->addItem(QString(), QString());
        // The data holds branch, sequence and type with bars between. CarregaTela builds the same
        // text to find the item, and GravaTela splits it.
        for (qr_CtaDif->First(); !qr_CtaDif->Eof(); qr_CtaDif->Next())
            cbCtaDif->addItem(qr_CtaDif->FieldByName(QStringLiteral("TITCTA")).AsString(),
                              qr_CtaDif->FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('|')
                                  + qr_CtaDif->FieldByName(QStringLiteral("SEQUEN")).AsString() + QLatin1Char('|')
                                  + qr_CtaDif->FieldByName(QStringLiteral("TIPCTA")).AsString());
        qr_CtaGer->Close();
        qr_CtaGer->Open();
        cbCtaGer->clear();
        cbCtaGer->addItem(QString(), QString());
        for (qr_CtaGer->First(); !qr_CtaGer->Eof(); qr_CtaGer->Next())
            cbCtaGer->addItem(qr_CtaGer->FieldByName(QStringLiteral("TITCTA")).AsString(),
                              qr_CtaGer->FieldByName(QStringLiteral("CODFIL")).AsString() + QLatin1Char('|')
                                  + qr_CtaGer->FieldByName(QStringLiteral("SEQUEN")).AsString() + QLatin1Char('|')
                                  + qr_CtaGer->FieldByName(QStringLiteral("TIPCTA")).AsString());
        qr_Cfg->Close();
        qr_Cfg->Open();
        // The managerial account makes sense only if the configuration names a TIPCCC_RAT; an
        // empty ZV_CFG also hides it.
        const bool rateio = !qr_Cfg->IsEmpty() && !qr_Cfg->FieldByName(QStringLiteral("TIPCCC_RAT")).AsString().trimmed().isEmpty();
        cbCtaGer->setVisible(rateio);
        lbCtaGer->setVisible(rateio);
        MontaArvoreEstrutura();
        qrPapeis->Close();
        qrPapeis->Open();
        dbPapeisCombo->clear();
        for (qrPapeis->First(); !qrPapeis->Eof(); qrPapeis->Next())
            dbPapeisCombo->addItem(qrPapeis->FieldByName(QStringLiteral("DESPAP")).AsString());
        dbPapeisCombo->setCurrentIndex(-1);
        PreencheComboDominio(cbUsuarioIni, 39);
        // Inserted after the domain has been filled, so that it ends up first. Choosing it clears
        // FILINI and CODINI.
        cbUsuarioIni->insertItem(0, QString(), QString());
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        // The return that follows keeps the rest from working on queries that are not open.
        FechaForm(this);
        return;
    }
    Usuario->First();
    // Leaves the first row in edit state although the window shows browsing, because the buttons
    // are switched off just below. FormCloseQuery therefore also asks whether OkBtn is enabled
    // before it speaks of changes.
    EditaUsuario(Usuario->IsEmpty());
    AjustaModoEdicao(false);
    AjustaBotoes(false);
    PrefixaLegendasPermissoes(TreeView);
    CarregaTela();
    MostraPermissoes(false);
}

// Fills the combo with the account structure as an indented tree: reads the rows into a list, then
// descends from the roots to their children.
void TfrmUsuarios::MontaArvoreEstrutura()
{
    qr_Contas->Close();
    qr_Contas->Open();
    struct No {
        QString titulo, chave, pai;
    };
    QList<No> nos;
    // The database keeps each group's key and its parent's (branch and number as one text).
    for (qr_Contas->First(); !qr_Contas->Eof(); qr_Contas->Next()) {
        // A node is known by CHVPRJ or, when that is blank, by branch and sequence joined, the
        // same form in which the parent key is given.
        QString chave = qr_Contas->FieldByName(QStringLiteral("CHVPRJ")).AsString().trimmed();
        if (chave.isEmpty())
            chave = qr_Contas->FieldByName(QStringLiteral("CODFIL")).AsString() + qr_Contas->FieldByName(QStringLiteral("SEQUEN")).AsString();
        nos.append({qr_Contas->FieldByName(QStringLiteral("TITECT")).AsString().trimmed(), chave,
                    qr_Contas->FieldByName(QStringLiteral("CHVPAI")).AsString().trimmed()});
    }
    cbEstrutura->clear();
    // Must stay at index 0: CarregaTela and GravaTela take that position as no structure.
    cbEstrutura->addItem(QString(), QString());
    // Each node under the node whose branch and number make its parent key; roots first.
    std::function<void(const QString&, int)> desce = [&](const QString& pai, int nivel) {
        for (int i = 0; i < nos.size(); ++i) {
            const No& n = nos[i];
            // A node without a parent is a root, and so is one whose parent key is not in the
            // list. Without the second case such a node and those below it would vanish from the
            // combo.
            const bool raiz = pai.isEmpty() && (n.pai.isEmpty() || std::none_of(nos.begin(), nos.end(), [&](const No& x) { return x.chave == n.pai; }));
            if ((pai.isEmpty() && raiz) || (!pai.isEmpty() && n.pai == pai)) {
                // The list was filled in the order of the query and records count from 1, so entry
                // 0 is record 1. Sorting nos would break this tie.
                qr_Contas->SetRecNo(i + 1);
                // Three blanks for each level: a node on level 2 gets six in front of its title.
                // The key goes into the data, so the indentation does no harm on saving.
                cbEstrutura->addItem(QString(nivel * 3, QLatin1Char(' ')) + n.titulo,
                                     qr_Contas->FieldByName(QStringLiteral("CODFIL")).AsString().trimmed() + QLatin1Char('|')
                                         + qr_Contas->FieldByName(QStringLiteral("SEQUEN")).AsString());
                // The limit ends the descent if repeated keys make a node its own descendant,
                // which would otherwise go on without end.
                if (nivel < 32)
                    desce(n.chave, nivel + 1);
            }
        }
    };
    // An empty parent key stands for the top level.
    desce(QString(), 0);
}

// Lets the user choose the BI folder. The choice goes to the editor and reaches the row with
// GravaTela; when the choice is abandoned the old text stays and is selected for retyping.
void TfrmUsuarios::btPATZQBClick()
{
    if (!Usuario->Active() || Usuario->State() == TZDataSetState::dsBrowse || !edPATZQB->isEnabled())
        return;
    QString pasta = edPATZQB->text().trimmed();
    if (LocalizaDiretorio(pasta)) {
        edPATZQB->setText(pasta);
    } else {
        edPATZQB->setFocus();
        edPATZQB->selectAll();
    }
}

// ------------------------------------------------------------------ states and looks

void TfrmUsuarios::AjustaBotoes(bool edicao)
{
    // The buttons fall into two groups that exclude each other: those that start something while
    // browsing, and those that end or change an edit.
    BtnNovo->setEnabled(!edicao);
    btnScript->setEnabled(!edicao);
    // Locked during an edit because the saving steps take its text as the nickname under which the
    // row was loaded.
    Localiza->setEnabled(!edicao);
    OkBtn->setEnabled(edicao);
    BtnDesfaz->setEnabled(edicao);
    BtnDesativa->setEnabled(edicao);
    btIncluiPapel->setEnabled(edicao);
    btExcluiPapel->setEnabled(edicao && qrPapeis->Active() && !qrPapeis->IsEmpty());
}

// Sets colours and access for browsing or editing. It has to run after EditaUsuario, because the
// colours follow what that method enabled.
void TfrmUsuarios::AjustaModoEdicao(bool edicao)
{
    if (!edicao)
        TreeView->collapseAll();
    // Disables the pages as a whole. It comes before the colouring, since isEnabled answers false
    // for a child of a disabled page.
    pcDados->setEnabled(edicao);
    // The tree's buttons ask for both things, administrator and right 4, as EditaUsuario does for
    // the protected editors.
    for (QToolButton* b : BotoesArvore)
        b->setEnabled(edicao && (Administrador() && TemPermissao(4)));
    for (QCheckBox* c : {ckFAZENQ, ckFAZMON, ckUSUCOB, ckPalm})
        c->setEnabled(edicao && Administrador());
    const QList<QWidget*> obrigatorios{edNOMUSU, edAPEUSU, cbCODCTR, cbFILCLI, edCODCLI, edSUPMAX};
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (e == Localiza->lineEdit())
            continue;
        // Grey when it cannot be typed in, yellow when it must be filled and white otherwise. The
        // editor inside the lookup box is skipped above, as it has the opposite rhythm: open while
        // browsing.
        e->setStyleSheet(!edicao || !e->isEnabled() ? Cinza : (obrigatorios.contains(e) ? Amarelo : Branco));
    }
    for (QComboBox* c : findChildren<QComboBox*>()) {
        if (c == Localiza)
            continue;
        c->setStyleSheet(!edicao || !c->isEnabled() ? Cinza : (obrigatorios.contains(c) ? Amarelo : Branco));
    }
    // The password editors are yellow whenever open, though not listed as mandatory.
    for (QLineEdit* e : {edSenha, edConfirma})
        e->setStyleSheet(edicao && e->isEnabled() ? Amarelo : Cinza);
    Localiza->setStyleSheet(edicao ? Cinza : Branco);
}

// Puts the row in insert or edit state, gives it its defaults and opens the editors that the
// session may use. It does not load the screen for an existing user; callers do that with
// CarregaTela. For a new one it does, after the key has been drawn.
void TfrmUsuarios::EditaUsuario(bool novo)
{
    if (!Usuario->Active())
        return;
    if (novo) {
        Usuario->Append();
        // Zero minutes for the seven days, so that the time editors show 0:00 and the columns are
        // not null.
        for (const char* c : ColunasHoras)
            Usuario->FieldByName(C(c)).SetAsInteger(0);
        Usuario->FieldByName(QStringLiteral("MAIDAT")).SetAsInteger(1);
        Usuario->FieldByName(QStringLiteral("MENDAT")).SetAsInteger(1);
        Usuario->FieldByName(QStringLiteral("SUPMAX")).SetAsInteger(0);
        Usuario->FieldByName(QStringLiteral("PRZPAG_MIN")).SetAsInteger(0);
        Usuario->FieldByName(QStringLiteral("PRZPAG_MAX")).SetAsInteger(0);
        // A new user has no rights yet. The ticks and role marks of the user shown before must go,
        // or they would be saved with the new one.
        m_perpap.clear();
        MarcaTodosNos(TreeView, false);
        MarcaPermissoesPapeis(TreeView, QString());
    } else if (!Usuario->IsEmpty()) {
        Usuario->Edit();
        // Older rows may hold nulls where a new one gets defaults; they are filled the same way,
        // and values that exist are left as they are.
        for (const char* c : ColunasHoras)
            if (Usuario->FieldByName(C(c)).IsNull())
                Usuario->FieldByName(C(c)).SetAsInteger(0);
        for (const char* c : {"MAIDAT", "MENDAT"})
            if (Usuario->FieldByName(C(c)).IsNull())
                Usuario->FieldByName(C(c)).SetAsInteger(1);
        for (const char* c : {"PRZPAG_MIN", "PRZPAG_MAX"})
            if (Usuario->FieldByName(C(c)).IsNull())
                Usuario->FieldByName(C(c)).SetAsInteger(0);
        // Needs the edit state set above, because it writes the name found to the row too.
        BuscaNomeParceiro();
        MostraPermissoes(false);
        // A password typed for the user shown before must not be taken for this one.
        edSenha->clear();
        edConfirma->clear();
    }
    // Compares the lookup text with the session's nickname, so the caller must have set that text
    // first. An empty nickname does not count as a match, which matters for a new user, where the
    // box is blank.
    EditandoProprioUsuario = Localiza->currentText().trimmed().toUpper() == ApelidoUsuario.trimmed().toUpper()
                             && !ApelidoUsuario.trimmed().isEmpty();
    const bool donoSessao = EhDono(ApelidoUsuario);
    // A password can be typed for a new user, for oneself, or for anyone when the schema owner is
    // logged in. An administrator without that standing cannot change another user's password.
    edSenha->setEnabled(novo || EditandoProprioUsuario || donoSessao);
    edConfirma->setEnabled(edSenha->isEnabled());
    edVALSEN->setEnabled(donoSessao);
    // Both conditions are needed to touch the protected editors. A user on the own row without
    // them still reaches the others, such as the e-mail and the preferences.
    const bool livre = Administrador() && TemPermissao(4);
    for (QWidget* w : std::initializer_list<QWidget*>{edNOMUSU, edAPEUSU, cbNIVUSU, edPERCOM, edMINDAT, edMAXDAT, cbSuperior,
                                                      edCODEXT, cbFILATV, cbCODCTR, cbFILCLI, edCODCLI, btParceiro, TreeView,
                                                      edHoras[0], edHoras[1], edHoras[2], edHoras[3], edHoras[4], edHoras[5],
                                                      edHoras[6], cbCODSET, edSUPMAX, edPRZPAG_MIN, edPRZPAG_MAX})
        w->setEnabled(livre);
    for (QToolButton* b : BotoesArvore)
        b->setEnabled(livre);
    if (novo) {
        Usuario->FieldByName(QStringLiteral("FILATV")).SetAsString(FilialAtual);
        Usuario->FieldByName(QStringLiteral("NIVUSU")).SetAsInteger(2);
        Usuario->FieldByName(QStringLiteral("PERCOM")).SetAsInteger(0);
        for (const char* c : {"FAZENQ", "FAZMON", "USUCOB"})
            Usuario->FieldByName(C(c)).SetAsString(QStringLiteral("F"));
        // Draws the next code of the branch and writes FILUSU and CODUSU to the row. It must
        // precede CarregaTela, which shows them, and ReabrePapeis, which searches by them.
        ObtemProximoCodigo(false, QStringLiteral("USU"), QStringLiteral("Usuário"), Usuario, QStringLiteral("FILUSU"),
                           QStringLiteral("CODUSU"), FilialAtual, 3, true, QStringLiteral("ZV_USU"));
        Usuario->FieldByName(QStringLiteral("MINDAT")).SetAsInteger(0);
        Usuario->FieldByName(QStringLiteral("MAXDAT")).SetAsInteger(0);
        // Shows the defaults set above, since the editors still hold the previous user. The
        // passwords and the validity date are emptied after it, so that CarregaTela cannot fill
        // them again.
        CarregaTela();
        edSenha->clear();
        edConfirma->clear();
        edVALSEN->clear();
        edNOMUSU->setFocus();
    }
    // The sign of SIGNAT tells whether the user is active: below zero means deactivated, and the
    // button then offers to activate.
    const bool negativo = Usuario->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0;
    lbDesativado->setVisible(negativo && !Localiza->currentText().isEmpty());
    BtnDesativa->setText(negativo ? QStringLiteral("   &Ativa   ") : QStringLiteral("D&esativa"));
    // From here on the saving and role methods know whether the row already exists in the
    // database.
    ModoInclusaoUsuario = novo;
}

// Opens the roles of the user in the current row. For a new user the key has just been drawn, so
// the list comes up empty.
void TfrmUsuarios::ReabrePapeis()
{
    qrPapeisUSU->Close();
    qrPapeisUSU->ParamByName(QStringLiteral("PFILUSU")).SetValue(Usuario->FieldByName(QStringLiteral("FILUSU")).Value());
    qrPapeisUSU->ParamByName(QStringLiteral("PCODUSU")).SetValue(Usuario->FieldByName(QStringLiteral("CODUSU")).Value());
    qrPapeisUSU->Open();
    for (int i = 0; i < qrPapeisUSU->FieldCount(); ++i) {
        TZField& f = qrPapeisUSU->Fields(i);
        // Only the role's description is shown in the grid; the keys and the rights string stay in
        // the dataset for the code.
        f.Visible = f.FieldName().compare(QStringLiteral("DESPAP"), Qt::CaseInsensitive) == 0;
        f.DisplayLabel = QStringLiteral("Papel");
        f.DisplayWidth = 35;
    }
    // After the visibility has been set, so that the grid picks up its columns in their final
    // form.
    m_modeloPapeis->Recarrega();
    ProtegeCamposPapel(true);
    dbPapeisCombo->setEnabled(false);
}

// With protege true the description and the rights of a role row are read-only, while the four key
// columns stay open. It must be called with false before dbPapeisCloseUp writes DESPAP and PERMIS.
void TfrmUsuarios::ProtegeCamposPapel(bool protege)
{
    for (int i = 0; i < qrPapeisUSU->FieldCount(); ++i) {
        TZField& f = qrPapeisUSU->Fields(i);
        const QString n = f.FieldName().toUpper();
        f.ReadOnly = protege && n != QLatin1String("FILPAP") && n != QLatin1String("SEQPAP") && n != QLatin1String("FILUSU")
                     && n != QLatin1String("CODUSU");
    }
}

// ------------------------------------------------------------------ selecting and new

void TfrmUsuarios::LocalizaExit()
{
    // The mark of a recent deactivation keeps btnScriptClick quiet; choosing a user ends it.
    DesativacaoRecente = false;
    const QString apelido = Localiza->currentText().trimmed().toUpper();
    // The search covers the list that is open, filters included. A blank text is no error: it
    // passes on to reload the list and stops further down.
    if (!apelido.isEmpty() && !Usuario->Locate(QStringLiteral("APEUSU"), apelido)) {
        MostraMensagem(QStringLiteral("Usuário não localizado."), QStringLiteral("Aviso"), 2);
        Localiza->setFocus();
        return;
    }
    // Read again from the database, so that the edit starts from current values. Reopening puts
    // the cursor on the first row, hence the second search.
    AbreQueryUsuario();
    PosicionaApelido(apelido);
    try {
        // The list of layout owners leaves out the selected user. It has to be ready before
        // CarregaTela, which selects an item in it.
        cbUsuarioIni->clear();
        if (apelido.isEmpty())
            PreencheComboDominio(cbUsuarioIni, 39);
        else
            PreencheComboDominioFiltro(cbUsuarioIni, 39, QStringLiteral("APEUSU <> :APEUSU"), {{QStringLiteral("APEUSU"), apelido}});
        cbUsuarioIni->insertItem(0, QString(), QString());
    } catch (const Exception&) {
    }
    if (Usuario->IsEmpty() || apelido.isEmpty()) {
        Localiza->setFocus();
        return;
    }
    const bool b = Localiza->blockSignals(true);
    // Shows the nickname of the row that was reached. EditaUsuario reads this text to tell whether
    // users are editing themselves.
    Localiza->setEditText(Usuario->FieldByName(QStringLiteral("APEUSU")).AsString());
    Localiza->blockSignals(b);
    EditaUsuario(false);
    CarregaTela();
    // Writing the screen straight back brings the row to the form that saving gives it, for
    // example a null flag becomes F. What is recorded below then differs later only by what the
    // user changes.
    GravaTela();
    // The save turns these empties into 0: the same here, so that they do not count as changes.
    for (const char* c : {"PERCOM", "MINDAT", "MAXDAT"})
        if (Usuario->FieldByName(C(c)).AsString().trimmed().isEmpty())
            Usuario->FieldByName(C(c)).SetAsInteger(0);
    // Starting values of the guarded columns. ConferePermissoesUsuario compares with these, not
    // with the values read, because the steps above may have changed the row already.
    m_protegidosIniciais.clear();
    for (const char* c : ColunasProtegidas)
        m_protegidosIniciais.insert(C(c), Usuario->FieldByName(C(c)).Value());
    AjustaBotoes(true);
    AjustaModoEdicao(true);
    // Last, as it locks the role combo again and needs the key of the row selected above.
    ReabrePapeis();
}

// Starts a new user. A session that cannot create logins in the database may go on after a
// question, but the administrator's level and right 4 are required without exception.
void TfrmUsuarios::BtnNovoClick()
{
    if (!TemPrivilegioCriarUsuario(ApelidoUsuario)
        && MostraMensagem(QStringLiteral("Não há privilégio suficiente para criar usuário no banco,\n\rO usuário só poderá ser "
                                         "criado no sistema!\n\rDeseja continuar mesmo assim?"),
                          QStringLiteral("Confirmação"), 4)
               != idYes)
        return;
    if (!Administrador() || !TemPermissao(4)) {
        MostraMensagem(QStringLiteral("Usuário deve ser administrador e ter permissão para registrar usuário!"),
                       QStringLiteral("Atenção"), 1);
        return;
    }
    pcDados->setCurrentIndex(0);
    const bool b = Localiza->blockSignals(true);
    // The lookup must be blank before EditaUsuario, which would otherwise take the new user for
    // the one whose nickname stands there.
    Localiza->setEditText(QString());
    Localiza->blockSignals(b);
    EditaUsuario(true);
    AjustaBotoes(true);
    AjustaModoEdicao(true);
    ReabrePapeis();
    // After EditaUsuario, because its CarregaTela sets the tick from a column that is still empty.
    ckCFGINI->setChecked(true);
}

// Brings the external code to its standard form. Besides leaving the editor,
// PreparaGravacaoUsuario calls it, as F12 saves without moving the focus.
void TfrmUsuarios::edCODEXTExit()
{
    if (Usuario->Active() && Usuario->State() != TZDataSetState::dsBrowse)
        edCODEXT->setText(FormataCodigoExterno(edCODEXT->text()));
}

void TfrmUsuarios::edCHVMATExit()
{
    const QString t = edCHVMAT->text().trimmed();
    // toLongLong gives 0 for a text that is not a number as well, so "12A" is refused with the
    // same message as "0".
    if (!t.isEmpty() && t.toLongLong() == 0) {
        MostraMensagem(QStringLiteral("Código da Matrícula de ser maior que zero!"), QStringLiteral("Aviso"), 1);
        edCHVMAT->setFocus();
        return;
    }
    if (!t.isEmpty() && Usuario->Active() && Usuario->State() != TZDataSetState::dsBrowse) {
        const int tamanho = qr_Cfg->Active() ? int(qr_Cfg->FieldByName(QStringLiteral("CFG_TAMANHOMATRICULA")).AsInteger()) : 0;
        // Fills with zeros on the left up to the configured size: with size 6, "123" becomes
        // "000123". A longer text is not cut, and size 0 leaves it as it is.
        edCHVMAT->setText(t.rightJustified(tamanho, QLatin1Char('0')));
    }
}

// Ties the user to a partner through the search, then makes sure that no other user has the same
// one. The row must be in edit or insert state, since both steps write to it.
void TfrmUsuarios::Confirma(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    bool escolhido = false;
    // If a search function was set from outside it is used; otherwise the standard window does the
    // search. Both get the keys in variables that they may fill with the choice.
    if (LocalizaParceiro)
        escolhido = LocalizaParceiro(fil, cod);
    else
        escolhido = CriaFrmAchaPar()->LocalizaParceiro(fil, cod);
    if (escolhido) {
        Usuario->FieldByName(QStringLiteral("FILCLI")).SetAsString(fil);
        Usuario->FieldByName(QStringLiteral("CODCLI")).SetAsString(cod);
        DefineCombo(cbFILCLI, fil);
        edCODCLI->setText(cod.trimmed());
    }
    // Runs without a choice too, so that the label matches what the row holds.
    BuscaNomeParceiro();
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(QStringLiteral("SELECT APEUSU FROM ZV_USU WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
    q.ParamByName(QStringLiteral("FILCLI")).SetValue(Usuario->FieldByName(QStringLiteral("FILCLI")).Value());
    q.ParamByName(QStringLiteral("CODCLI")).SetValue(Usuario->FieldByName(QStringLiteral("CODCLI")).Value());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString outro = q.FieldByName(QStringLiteral("APEUSU")).AsString();
        // The query also finds the row being edited, which is told apart by its nickname. With a
        // null partner key it finds none, because a comparison with null is not true in SQL.
        if (outro != Usuario->FieldByName(QStringLiteral("APEUSU")).AsString()) {
            MostraMensagem(QStringLiteral("Este usuário já é Parceiro do usuário  \"") + outro + QStringLiteral("\" !"),
                           QStringLiteral("Aviso!"), 2);
            // The pair is removed from the row and from the editors alike; if it stayed in either,
            // GravaTela would bring it back or the screen would show a partner that is not stored.
            Usuario->FieldByName(QStringLiteral("FILCLI")).Clear();
            Usuario->FieldByName(QStringLiteral("CODCLI")).Clear();
            cbFILCLI->setCurrentIndex(-1);
            edCODCLI->clear();
            lbNOMCLI->clear();
            break;
        }
    }
}

// ------------------------------------------------------------------ permissions and roles

void TfrmUsuarios::MostraPermissoes(bool dePapeis, const QString& textoPapeis)
{
    // Redraws the tree from the two strings. Painting is held back meanwhile, so that the many
    // small changes appear at once; the last line must release it.
    setUpdatesEnabled(false);
    QString permis = Usuario->Active() && !Usuario->IsEmpty() ? Usuario->FieldByName(QStringLiteral("PERMIS")).AsString() : QString();
    // A role step keeps the ticks made since the row was loaded.
    if (dePapeis)
        permis = GravaArvorePermissoes(TreeView, permis);
    // Three sources for the role rights: the PERPAP column when a row is loaded, the given text
    // after a role change of an existing user, and for a new user m_perpap itself, which the
    // caller has already recomputed.
    if (!dePapeis)
        m_perpap = Usuario->Active() && !Usuario->IsEmpty() ? Usuario->FieldByName(QStringLiteral("PERPAP")).AsString() : QString();
    else if (!ModoInclusaoUsuario)
        m_perpap = textoPapeis;
    m_carregando = true;
    // The user's own rights come first and the marks of the roles are laid over them.
    CarregaArvorePermissoes(TreeView, permis);
    MarcaPermissoesPapeis(TreeView, m_perpap);
    m_carregando = false;
    AtualizaLimiteCompra();
    // The BI folder follows the flag stored in the row, so ticks not yet saved do not count here;
    // ArvoreAlterada covers those.
    const bool bi = Usuario->Active() && !Usuario->IsEmpty() && Usuario->FieldByName(QStringLiteral("USAZQB")).AsString() == QLatin1String("T");
    edPATZQB->setEnabled(bi);
    edPATZQB->setStyleSheet(bi ? Branco : Cinza);
    setUpdatesEnabled(true);
}

void TfrmUsuarios::Permissoes()
{
    // Takes the ticks over the old string, and MesclaPermissoesBI then combines the result with
    // the rights of the roles.
    const QString nova = GravaArvorePermissoes(TreeView, Usuario->FieldByName(QStringLiteral("PERMIS")).AsString());
    const QString mescla = MesclaPermissoesBI(m_perpap, nova);
    // Edit is needed before the fields are written; this method closes with Post, so who goes on
    // writing must call Edit again.
    if (Usuario->State() == TZDataSetState::dsBrowse)
        Usuario->Edit();
    // The BI rights are kept a second time in columns of their own. A flag is T if the user's own
    // string or the merged one grants the right, so a BI right that comes from a role counts too.
    auto flag = [&](const char* coluna, int n) {
        Usuario->FieldByName(C(coluna)).SetAsString(PosicaoConcedida(nova, n) || PosicaoConcedida(mescla, n) ? QStringLiteral("T")
                                                                                                            : QStringLiteral("F"));
    };
    flag("USAZQB", 400);
    flag("EDIZQB", 401);
    flag("AGEZQB", 402);
    flag("USAZQC", 403);
    // Filled up with N to the fixed length, so that positions the tree did not write are there as
    // well. Only the user's own rights are stored; those of the roles stay in their own tables.
    Usuario->FieldByName(QStringLiteral("PERMIS")).SetAsString(nova.leftJustified(TamanhoPermissoes, QLatin1Char('N')));
    Usuario->Post();
}

// Runs a change of the user's roles inside a transaction that is always rolled back and
// gives the role-granted string the server composes with it; empty after the error box.
static bool PermissoesPapeisProvisorias(TZQuery* leitura, const QString& sql, const QVariantMap& valores,
                                        const QVariant& filusu, const QVariant& codusu, QString& permissoes)
{
    TZConnection* db = ConexaoPadrao();
    TTransacaoEscopo transacao(db);
    // Inside a caller's transaction the trial is undone to a savepoint, never by ending it.
    const bool ponto = !transacao.Abriu();
    try {
        // The savepoint marks the state before the trial, so that the caller's earlier work
        // survives the undoing.
        if (ponto)
            db->ExecSQL(QStringLiteral("SAVEPOINT ZV_PROVA_PAPEIS"));
        TZQuery q(db);
        q.SQL().SetText(sql);
        for (auto i = valores.begin(); i != valores.end(); ++i)
            q.ParamByName(i.key()).SetValue(i.value());
        q.ExecSQL();
        // Reads through the default connection, where the trial was made, and therefore sees it
        // although nothing is committed.
        leitura->Close();
        leitura->ParamByName(QStringLiteral("pfilusu")).SetValue(filusu);
        leitura->ParamByName(QStringLiteral("pcodusu")).SetValue(codusu);
        leitura->Open();
        // Copied out before the query is closed and the trial undone; afterwards the server would
        // compose the old string again.
        permissoes = leitura->FieldByName(QStringLiteral("PERMIS")).AsString();
        leitura->Close();
        if (ponto)
            db->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ZV_PROVA_PAPEIS"));
        transacao.Rollback();
        return true;
    } catch (const Exception& e) {
        if (ponto) {
            // A failure while undoing is swallowed, so that the user gets the message of the first
            // error and not of its consequence.
            try {
                db->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ZV_PROVA_PAPEIS"));
            } catch (const Exception&) {
            }
        }
        transacao.Rollback();
        // Shown after the trial has been undone, as the box waits for the user.
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        return false;
    }
}

// Adds a blank line to the grid and opens the combo. The role itself is filled in by
// dbPapeisCloseUp; a line that stays blank is dropped by PreparaRegistroUsuario on saving.
void TfrmUsuarios::btIncluiPapelClick()
{
    if (!qrPapeisUSU->Active())
        ReabrePapeis();
    qrPapeisUSU->Append();
    qrPapeisUSU->Post();
    m_modeloPapeis->Recarrega();
    dbPapeisCombo->setEnabled(true);
    dbPapeisCombo->setCurrentIndex(-1);
    // Without this, writing the description and the rights of the chosen role would hit read-only
    // fields.
    ProtegeCamposPapel(false);
}

void TfrmUsuarios::dbPapeisCloseUp(const QString& descricao)
{
    // Locate also moves qrPapeis to the chosen role, from which the next lines read key and
    // rights. An unknown description ends here.
    if (!qrPapeisUSU->Active() || !qrPapeis->Locate(QStringLiteral("DESPAP"), descricao))
        return;
    const QString codfil = qrPapeis->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString sequen = qrPapeis->FieldByName(QStringLiteral("SEQUEN")).AsString();
    const QString permisPapel = qrPapeis->FieldByName(QStringLiteral("PERMIS")).AsString();
    const QString filusu = Usuario->FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString codusu = Usuario->FieldByName(QStringLiteral("CODUSU")).AsString();
    int vazia = -1;
    bool existe = false;
    // One pass looks for two things: the blank line waiting for a role, and a line that already
    // has this role for this user. Records count from 1.
    for (int i = 1; i <= qrPapeisUSU->RecordCount(); ++i) {
        qrPapeisUSU->SetRecNo(i);
        auto v = [this](const char* c) { return qrPapeisUSU->FieldByName(C(c)).AsString().trimmed(); };
        if (v("FILPAP").isEmpty() && v("SEQPAP").isEmpty() && v("FILUSU").isEmpty() && v("CODUSU").isEmpty())
            vazia = i;
        else if (v("FILPAP") == codfil.trimmed() && v("SEQPAP") == sequen.trimmed() && v("FILUSU") == filusu.trimmed()
                 && v("CODUSU") == codusu.trimmed())
            existe = true;
    }
    if (existe) {
        MostraMensagem(QStringLiteral("Permissão já concedida para este usuário."), QStringLiteral("Atenção"), 0);
        // The blank line was added for this choice and has no more use; then the combo is locked
        // as it was before the button.
        if (vazia > 0) {
            qrPapeisUSU->SetRecNo(vazia);
            qrPapeisUSU->Delete();
        }
        m_modeloPapeis->Recarrega();
        dbPapeisCombo->setEnabled(false);
        ProtegeCamposPapel(true);
        return;
    }
    // Without a waiting line the role gets a new one, so choosing a second role right after the
    // first works too.
    if (vazia < 0) {
        qrPapeisUSU->Append();
    } else {
        qrPapeisUSU->SetRecNo(vazia);
        qrPapeisUSU->Edit();
    }
    qrPapeisUSU->FieldByName(QStringLiteral("FILPAP")).SetAsString(codfil);
    qrPapeisUSU->FieldByName(QStringLiteral("SEQPAP")).SetAsString(sequen);
    qrPapeisUSU->FieldByName(QStringLiteral("FILUSU")).SetAsString(filusu);
    qrPapeisUSU->FieldByName(QStringLiteral("CODUSU")).SetAsString(codusu);
    qrPapeisUSU->FieldByName(QStringLiteral("DESPAP")).SetAsString(descricao);
    // The rights are copied to the line because ConferePermissoesUsuario looks there for right 33.
    qrPapeisUSU->FieldByName(QStringLiteral("PERMIS")).SetAsString(permisPapel);
    qrPapeisUSU->Post();
    m_modeloPapeis->Recarrega();
    QString nova;
    if (ModoInclusaoUsuario) {
        // The row of a new user is not in the database yet, so the server has nothing to compose
        // from; the union of the role's rights with those gathered so far gives the result here.
        m_perpap = UniaoPermissoes(permisPapel, m_perpap);
        nova = m_perpap;
    } else {
        // A trial insert, always rolled back, lets the server compose the new string.
        const QVariantMap chave{{QStringLiteral("FILPAP"), codfil}, {QStringLiteral("SEQPAP"), sequen},
                                {QStringLiteral("FILUSU"), filusu}, {QStringLiteral("CODUSU"), codusu}};
        // The NOT EXISTS avoids a duplicate when the link is still stored, as when the role was
        // removed and added again before saving: the removal is then just cached.
        if (!PermissoesPapeisProvisorias(
                qrPermissaoPapel,
                QStringLiteral("INSERT INTO ZV_PAPXUSU (FILPAP, SEQPAP, FILUSU, CODUSU) SELECT :FILPAP, :SEQPAP, :FILUSU, :CODUSU "
                               "FROM DUAL WHERE NOT EXISTS (SELECT 1 AS OK FROM ZV_PAPXUSU WHERE FILPAP = :FILPAP AND "
                               "SEQPAP = :SEQPAP AND FILUSU = :FILUSU AND CODUSU = :CODUSU)"),
                chave, filusu, codusu, nova))
            return;
    }
    MostraPermissoes(true, nova);
    // Keeps the column equal to what the tree shows. PERPAP is computed by the SELECT and is not
    // written to the table.
    if (Usuario->State() != TZDataSetState::dsBrowse)
        Usuario->FieldByName(QStringLiteral("PERPAP")).SetAsString(m_perpap);
}

// Removes the selected role from the cached list and recomputes the role-granted rights. The
// stored link goes when the user is saved.
void TfrmUsuarios::btExcluiPapelClick()
{
    if (!qrPapeisUSU->Active() || qrPapeisUSU->IsEmpty())
        return;
    const QModelIndex atual = dbPapeis->currentIndex();
    // Grid rows count from 0 and records from 1.
    if (atual.isValid())
        qrPapeisUSU->SetRecNo(atual.row() + 1);
    // Read before Delete, since the cursor stands on another line afterwards.
    const QString filpap = qrPapeisUSU->FieldByName(QStringLiteral("FILPAP")).AsString();
    const QString seqpap = qrPapeisUSU->FieldByName(QStringLiteral("SEQPAP")).AsString();
    const QString filusu = qrPapeisUSU->FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString codusu = qrPapeisUSU->FieldByName(QStringLiteral("CODUSU")).AsString();
    qrPapeisUSU->Delete();
    m_modeloPapeis->Recarrega();
    QString nova;
    if (ModoInclusaoUsuario) {
        // A union cannot be undone by subtraction: if roles A and B both grant right 5 and A goes,
        // 5 must remain. So the string is built again from the roles that are left.
        m_perpap.clear();
        for (int i = 1; i <= qrPapeisUSU->RecordCount(); ++i) {
            qrPapeisUSU->SetRecNo(i);
            qrPermissoesPAP->Close();
            qrPermissoesPAP->ParamByName(QStringLiteral("pCODFIL")).SetValue(qrPapeisUSU->FieldByName(QStringLiteral("FILPAP")).Value());
            qrPermissoesPAP->ParamByName(QStringLiteral("pSEQUEN")).SetValue(qrPapeisUSU->FieldByName(QStringLiteral("SEQPAP")).Value());
            qrPermissoesPAP->Open();
            // A blank line that still waits for its role finds nothing and adds nothing.
            if (!qrPermissoesPAP->IsEmpty())
                m_perpap = UniaoPermissoes(qrPermissoesPAP->FieldByName(QStringLiteral("PERMIS")).AsString(), m_perpap);
        }
        nova = m_perpap;
    } else {
        const QVariantMap chave{{QStringLiteral("FILPAP"), filpap}, {QStringLiteral("SEQPAP"), seqpap},
                                {QStringLiteral("FILUSU"), filusu}, {QStringLiteral("CODUSU"), codusu}};
        // For an existing user the server composes the string without the link, in the same kind
        // of trial as for adding a role.
        if (!PermissoesPapeisProvisorias(qrPermissaoPapel,
                                         QStringLiteral("DELETE FROM ZV_PAPXUSU WHERE FILPAP = :FILPAP AND SEQPAP = :SEQPAP "
                                                        "AND FILUSU = :FILUSU AND CODUSU = :CODUSU"),
                                         chave, Usuario->FieldByName(QStringLiteral("FILUSU")).Value(),
                                         Usuario->FieldByName(QStringLiteral("CODUSU")).Value(), nova))
            return;
    }
    MostraPermissoes(true, nova);
    if (Usuario->State() != TZDataSetState::dsBrowse)
        Usuario->FieldByName(QStringLiteral("PERPAP")).SetAsString(m_perpap);
}

// ------------------------------------------------------------------ saving

QString TfrmUsuarios::LeMensagensHoras()
{
    // Takes the seven times into the row as minutes and gathers a message for each invalid one.
    // PreparaGravacaoUsuario starts the error list with the result.
    QString erros;
    for (int i = 0; i < 7; ++i) {
        const QString t = edHoras[i]->text().trimmed();
        // An emptied editor is passed over and the row keeps its minutes.
        if (t.isEmpty())
            continue;
        if (!VerificaMinutosHora(t)) {
            erros += QStringLiteral("\r\nHora inválida no campo \"Tempo dedicada a projeto: ") + QString::fromUtf8(NomesDias[i])
                     + QStringLiteral("\"");
            continue;
        }
        const QString normal = NormalizaHoraDia(t);
        TZField& f = Usuario->FieldByName(C(ColunasHoras[i]));
        // Compares minutes and not text, so "8:30" against a stored 510 is no change and neither
        // row nor editor is touched.
        if (f.AsInteger() != MinutosHoraDia(normal)) {
            edHoras[i]->setText(normal);
            f.SetAsInteger(MinutosHoraDia(normal));
        }
    }
    return erros;
}

// Saves in a fixed order. The password and nickname checks stop at once and put the focus on their
// editor; the others gather their messages for one box; only then is anything posted.
// FormCloseQuery relies on the answer to decide whether the window may close.
bool TfrmUsuarios::OkBtnClick()
{
    if (!Usuario->Active() || Usuario->IsEmpty())
        return false;
    GravacaoUsuario g;
    PreparaGravacaoUsuario(g);
    if (!ConfereSenhasUsuario(g) || !ConfereApelidoUnico(g))
        return false;
    // Runs before the rights are checked, because it fills blanks with defaults and adds to the
    // same list.
    ConfereCamposUsuario(g);
    ConferePermissoesUsuario(g);
    if (!g.erros.isEmpty()) {
        MostraMensagem(g.erros, QStringLiteral("Erro"), 0);
        return false;
    }

    if (!PreparaRegistroUsuario(g) || !GravaUsuarioBanco(g))
        return false;
    // Reached also when the row was saved but the login failed outside the transaction. The window
    // then returns to browsing, while the answer is false.
    VoltaANavegacao(g);
    return g.gravou;
}

// The screen into the row, and what the checks need of it.
void TfrmUsuarios::PreparaGravacaoUsuario(GravacaoUsuario& g)
{
    // The lookup text is the nickname under which the row was loaded, and blank for a new user. It
    // differs from the edited nickname after a renaming.
    g.textoLocaliza = Localiza->currentText().trimmed();
    const QString& textoLocaliza = g.textoLocaliza;
    // F12 does not take the focus from the editor, so the formatting done on leaving may not have
    // happened.
    edCODEXTExit();
    if (Usuario->State() == TZDataSetState::dsBrowse)
        Usuario->Edit();
    GravaTela();
    // Assigned, not appended: a new attempt starts with a clean list.
    g.erros = LeMensagensHoras();
    EditandoProprioUsuario = textoLocaliza.toUpper() == ApelidoUsuario.trimmed().toUpper() && !textoLocaliza.isEmpty();

    g.apelido = edAPEUSU->text().trimmed().toUpper();
    g.senha = edSenha->text().trimmed();
    g.confirmacao = edConfirma->text().trimmed();
    // Whether a typed password differs from the stored one is asked of the database, which
    // keeps the digests to itself (the row as loaded, before any change of its nickname).
    g.senhaNova = !g.senha.isEmpty()
        && !ConfereSenhaUsuario(Usuario->FieldByName(QStringLiteral("APEUSU")).OldValue().toString(), DigestoSenha(g.senha));
}

// The password's rules, its validity date and the e-mail password.
bool TfrmUsuarios::ConfereSenhasUsuario(GravacaoUsuario& g)
{
    const QString& apelido = g.apelido;
    const QString& senha = g.senha;
    const QString& confirmacao = g.confirmacao;
    const bool senhaNova = g.senhaNova;
    QString& erros = g.erros;
    // Two kinds of error here: regra stops the save at once with its own box, while erros joins
    // the list shown later.
    QString regra;
    if (senhaNova)
        regra = ValidaRegrasSenha(apelido, senha, confirmacao);
    // Asked only if the date stands exactly as it was loaded; a date typed just now or an empty
    // one needs no question. The comparison uses the text, hence m_valsenCarregada.
    if (regra.isEmpty() && edVALSEN->isEnabled() && !edVALSEN->text().trimmed().isEmpty()
        && edVALSEN->text() == m_valsenCarregada.toString()) {
        if (MostraMensagem(QStringLiteral("Calcular novamente a data de validade?"), QStringLiteral("Confirmação"), 3) == idYes) {
            edVALSEN->clear();
            // GravaTela has already copied the old date to the row, so emptying the editor alone
            // would not remove it.
            Usuario->FieldByName(QStringLiteral("VALSEN")).Clear();
        } else {
            // Today is taken from the server, so a wrong clock on the workstation does not let an
            // expired date through. A validity equal to today is refused as well.
            const QDate hoje = ObtemDataHoraServidor().date();
            const QDate validade = QDate::fromString(edVALSEN->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!validade.isValid() || validade <= hoje)
                regra = QStringLiteral("Data de Validade da senha deve ser maior que a data de hoje!");
        }
    }
    // The eight blanks shown for a stored password trim to nothing and skip this block, so it is
    // kept. A typed one needs eight characters or more and is encoded straight into the field.
    const QString senhaEmail = edSNHPOP->text().trimmed();
    if (!senhaEmail.isEmpty()) {
        if (senhaEmail.size() > 7)
            Usuario->FieldByName(QStringLiteral("SNHPOP")).SetAsString(CodificaTexto(senhaEmail));
        else
            erros += QStringLiteral("Senha do E-mail deve ter no Mínimo 8 caracteres") + FimErro;
    }
    if (!regra.isEmpty()) {
        MostraMensagem(regra, QStringLiteral("Erro"), 0);
        edSenha->setFocus();
        return false;
    }
    return true;
}

// Nickname uniqueness (bound value).
bool TfrmUsuarios::ConfereApelidoUnico(const GravacaoUsuario& g)
{
    const QString& apelido = g.apelido;
    const QString& textoLocaliza = g.textoLocaliza;
    // An existing user who keeps the nickname is not checked, as the query would find that very
    // row. New users and renamed ones are.
    if (ModoInclusaoUsuario || apelido != textoLocaliza.toUpper()) {
        edAPEUSU->setText(apelido);
        if (!apelido.isEmpty()) {
            qrApelido->Close();
            qrApelido->ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
            qrApelido->Open();
            if (!qrApelido->IsEmpty()) {
                MostraMensagem(QStringLiteral("Apelido já cadastrado para outro usuário!"), QStringLiteral("Atenção"), 1);
                edAPEUSU->setFocus();
                return false;
            }
        }
    }
    return true;
}

// The row's own fields: filled, in range and not repeated in another user.
void TfrmUsuarios::ConfereCamposUsuario(GravacaoUsuario& g)
{
    const QString& apelido = g.apelido;
    QString& erros = g.erros;
    // Short access to the row's fields. The checks read the row and not the editors, which works
    // because GravaTela has run before.
    auto campo = [this](const char* c) -> TZField& { return Usuario->FieldByName(C(c)); };
    auto vazio = [&](const char* c) { return campo(c).AsString().trimmed().isEmpty(); };
    if (vazio("NOMUSU"))
        erros += QStringLiteral("Preencha o nome do usuário!") + FimErro;
    if (vazio("NIVUSU"))
        erros += QStringLiteral("Preencha o nível do usuário!") + FimErro;
    erros += ValidaApelidoUsuario(apelido);
    // Asked of existing users only: a new one may leave it blank and gets it from
    // PreparaRegistroUsuario.
    if (!ModoInclusaoUsuario && vazio("CODEXT"))
        erros += QStringLiteral("O código externo não pode ser nulo!") + FimErro;
    if (ckPalm->isChecked()) {
        if (edNUMPAL->text().trimmed().isEmpty())
            erros += QStringLiteral("Informe o número do palm!") + FimErro;
        if (cbCOMIMP->currentIndex() < 0)
            erros += QStringLiteral("Informe o tipo de comunicação com a impressora!") + FimErro;
    }
    if (vazio("CODCTR"))
        erros += QStringLiteral("Informe a Unidade de Negócios!") + FimErro;
    if (vazio("FILCLI") || vazio("CODCLI"))
        erros += QStringLiteral("Identifique qual seu código como parceiro!") + FimErro;
    else if (lbNOMCLI->text().trimmed().isEmpty() && campo("NOMCLI").AsString().trimmed().isEmpty()) {
        // Neither label nor row has a name, so it is looked up once more by the key in the row; if
        // it is still empty, no such partner exists.
        BuscaNomeParceiro();
        if (lbNOMCLI->text().trimmed().isEmpty())
            erros += QStringLiteral("Código do parceiro inválido!") + FimErro;
    }
    if (!vazio("LIMCRE") && campo("LIMCRE").AsFloat() < 0)
        erros += QStringLiteral("\"Limite de Crédito\" deve ser superior a Zero!") + FimErro;
    if (!vazio("FILCLI") && !vazio("CODCLI")) {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS QUANTI FROM ZV_USU WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"));
        // Leaves out the user being saved, who may well keep the own partner. The search goes by
        // key here, so a changed nickname does not disturb it.
        q.SQL().Add(QStringLiteral("   AND NOT (FILUSU = :FILUSU AND CODUSU = :CODUSU)"));
        q.ParamByName(QStringLiteral("FILCLI")).SetValue(campo("FILCLI").Value());
        q.ParamByName(QStringLiteral("CODCLI")).SetValue(campo("CODCLI").Value());
        q.ParamByName(QStringLiteral("FILUSU")).SetValue(campo("FILUSU").Value());
        q.ParamByName(QStringLiteral("CODUSU")).SetValue(campo("CODUSU").Value());
        q.Open();
        if (q.FieldByName(QStringLiteral("QUANTI")).AsInteger() > 0)
            erros += QStringLiteral("Código do parceiro já utilizado em outro usuário!") + FimErro;
    }
    // An unchanged code would be found in the user's own row and be reported as a duplicate.
    if (!vazio("CODEXT") && campo("CODEXT").AsString() != m_codextCarregado) {
        VerificaCODEXT->Close();
        VerificaCODEXT->ParamByName(QStringLiteral("CODEXT")).SetValue(campo("CODEXT").Value());
        VerificaCODEXT->Open();
        if (!VerificaCODEXT->IsEmpty())
            erros += QStringLiteral("Código Externo duplicado !") + FimErro;
    }
    // Blanks become 0 after the checks that ask for content. LocalizaExit does the same before it
    // records the starting values, so this does not look like a change to a guarded column.
    for (const char* c : {"PERCOM", "MINDAT", "MAXDAT"})
        if (vazio(c))
            campo(c).SetAsInteger(0);
    // Must be filled and not negative; 0 is valid and is the default for a new user. The payment
    // terms below may also be blank.
    if (vazio("SUPMAX") || campo("SUPMAX").AsFloat() < 0)
        erros += QStringLiteral("\"% Desconto Máximo Permitido para Supervisor\" deve ser igual ou superior a zero!") + FimErro;
    if (!vazio("PRZPAG_MIN") && campo("PRZPAG_MIN").AsFloat() < 0)
        erros += QStringLiteral("Prazo médio mínimo a pagar deve ser igual ou superior a zero!") + FimErro;
    if (!vazio("PRZPAG_MAX") && campo("PRZPAG_MAX").AsFloat() < 0)
        erros += QStringLiteral("Prazo médio máximo a pagar deve ser igual ou superior a zero!") + FimErro;
}

// What the rights of the row ask of it, and the guarded columns of one's own row.
void TfrmUsuarios::ConferePermissoesUsuario(GravacaoUsuario& g)
{
    const QString& apelido = g.apelido;
    QString& erros = g.erros;
    auto campo = [this](const char* c) -> TZField& { return Usuario->FieldByName(C(c)); };
    auto vazio = [&](const char* c) { return campo(c).AsString().trimmed().isEmpty(); };
    // True if the three parts of the account for differences are blank; one filled part is enough
    // for it to count as given.
    const bool semDiferenca = vazio("FILDIF") && vazio("SEQDIF") && vazio("TIPDIF");
    if (Concedida(72) && vazio("LIMCOM"))
        erros += QStringLiteral("Preencha Limite de Compra!") + FimErro;
    // Without right 72 the limit has no effect and is removed from the row and the screen rather
    // than reported.
    if (!Concedida(72) && !vazio("LIMCOM")) {
        campo("LIMCOM").Clear();
        edLIMCOM->clear();
    }
    if (Concedida(33) && semDiferenca)
        erros += QStringLiteral("Usuário caixa precisa ter conta para diferenças financeiras!") + FimErro;
    // For example, a maximum of 10 without right 25 is refused, while 0 passes without it.
    if (!vazio("SUPMAX") && campo("SUPMAX").AsFloat() > 0 && !Concedida(25))
        erros += QStringLiteral("\"% Desconto Máximo Permitido para Supervisor\" deve ser igual a zero quando não possuir "
                                "permissão \"25 - Supervisionar a pré-venda\"!")
                 + FimErro;
    // Applies to users saving their own existing row, unless the schema owner is logged in. Others
    // reach the guarded editors only through the rights that EditaUsuario tests.
    if (!EhDono(ApelidoUsuario) && apelido == ApelidoUsuario.trimmed().toUpper() && !ModoInclusaoUsuario) {
        bool alterado = false;
        for (const char* c : ColunasProtegidas)
            if (Difere(campo(c).Value(), m_protegidosIniciais.value(C(c), campo(c).OldValue())))
                alterado = true;
        // A change to a guarded column passes if the row has right 4 or 74 and its level is 0;
        // otherwise the save is refused.
        if (alterado && !((Concedida(4) || Concedida(74)) && campo("NIVUSU").AsString().trimmed() == QLatin1String("0")))
            erros += QStringLiteral("Usuário não tem permissão para realizar alteração!") + FimErro;
    }
    if (semDiferenca && qrPapeisUSU->Active())
        for (int i = 1; i <= qrPapeisUSU->RecordCount(); ++i) {
            // Role lines are read as they stand in the cache, including those added since loading.
            // One role with right 33 is enough, so the search ends at the first and the message
            // comes once from here.
            qrPapeisUSU->SetRecNo(i);
            if (PosicaoConcedida(qrPapeisUSU->FieldByName(QStringLiteral("PERMIS")).AsString(), 33)) {
                erros += QStringLiteral("Usuário caixa precisa ter conta para diferenças financeiras!") + FimErro;
                break;
            }
        }
}

// The rights, code, signature and defaults into the row, posted; the empty role rows dropped.
bool TfrmUsuarios::PreparaRegistroUsuario(const GravacaoUsuario& g)
{
    const QString& senha = g.senha;
    const QString& confirmacao = g.confirmacao;
    auto campo = [this](const char* c) -> TZField& { return Usuario->FieldByName(C(c)); };
    auto vazio = [&](const char* c) { return campo(c).AsString().trimmed().isEmpty(); };
    // Writes the rights and posts the row, which is why Edit follows at once for the remaining
    // fields.
    Permissoes();
    Usuario->Edit();
    if (ModoInclusaoUsuario) {
        // A code below 1 means that no number was drawn. Such a row must not be saved, since the
        // code is part of its key.
        if (campo("CODUSU").AsString().trimmed().toInt() < 1)
            return false;
        if (vazio("CODEXT")) {
            TrazCodFilial->Close();
            TrazCodFilial->ParamByName(QStringLiteral("CODFIL")).SetValue(campo("FILUSU").Value());
            TrazCodFilial->Open();
            // An unknown branch counts as table code 0. The external code is then made from this
            // number and the user's own code.
            const int codtab = TrazCodFilial->IsEmpty() ? 0 : int(TrazCodFilial->FieldByName(QStringLiteral("CODTAB")).AsInteger());
            campo("CODEXT").SetAsString(GeraCodigoExterno(codtab, campo("CODUSU").AsString().trimmed().toInt()));
            edCODEXT->setText(campo("CODEXT").AsString());
        }
    } else {
        // Only for a row that exists already, so the signature moves on with every save of it.
        campo("SIGNAT").SetAsInteger(AvancaSignat(int(campo("SIGNAT").AsInteger())));
    }
    campo("ATU_EM").SetAsDateTime(QDateTime::currentDateTime());
    // Who may set the password of this row also gets the defaults for layout saving and Palm
    // stored; in other saves these columns stay as they are.
    if (ModoInclusaoUsuario || EditandoProprioUsuario || (EhDono(ApelidoUsuario) && !senha.isEmpty() && !confirmacao.isEmpty())) {
        if (vazio("CFGINI"))
            campo("CFGINI").SetAsString(QStringLiteral("T"));
        if (!ckPalm->isChecked()) {
            campo("NUMPAL").SetAsInteger(0);
            campo("COMIMP").SetAsInteger(0);
        }
    }
    // Goes to the cache alone; the database sees it with ApplyUpdates.
    Usuario->Post();
    pcDados->setCurrentIndex(0);
    if (qrPapeisUSU->Active())
        for (int i = qrPapeisUSU->RecordCount(); i >= 1; --i) {
            qrPapeisUSU->SetRecNo(i);
            if (qrPapeisUSU->FieldByName(QStringLiteral("FILPAP")).AsString().trimmed().isEmpty())
                qrPapeisUSU->Delete();
        }
    return true;
}

// The row, its roles and the database login written; false when the save failed.
bool TfrmUsuarios::GravaUsuarioBanco(GravacaoUsuario& g)
{
    const QString& apelido = g.apelido;
    const QString& senha = g.senha;
    const QString& confirmacao = g.confirmacao;
    const bool senhaNova = g.senhaNova;
    auto campo = [this](const char* c) -> TZField& { return Usuario->FieldByName(C(c)); };
    // Kept for VoltaANavegacao, which closes and reopens the query and then searches by this key.
    g.filusu = campo("FILUSU").AsString();
    g.codusu = campo("CODUSU").AsString();
    // Taken now, as VoltaANavegacao resets ModoInclusaoUsuario later on.
    const bool existente = !ModoInclusaoUsuario;

    // The row, its roles and, on PostgreSQL (where role statements are transactional), the
    // database login and the passwords: one transaction, so that all or none change. Oracle
    // commits DDL at once: there the login follows the committed row, and a failure is said.
    TZConnection* db = ConexaoPadrao();
    const bool loginNaTransacao = ObtemTipoBanco() == tbPostgreSQL;
    QString avisoLogin;
    bool falhaLogin = false;
    try {
        // Declared inside the try, so an exception leaves its scope before the catch shows a
        // message and waits for the user.
        TTransacaoEscopo transacao(db);
        // The user's row goes first, since the role lines refer to its key and a new user would
        // not exist yet.
        Usuario->ApplyUpdates();
        if (qrPapeisUSU->Active())
            qrPapeisUSU->ApplyUpdates();
        if (loginNaTransacao) {
            const QString erroLogin = GravaLoginBanco(existente, apelido, senha, confirmacao, senhaNova, avisoLogin);
            if (!erroLogin.isEmpty()) {
                // The login reports its failure as text; throwing it here leaves the block before
                // Commit, so row and roles are not kept either. The flag tells the catch that the
                // text is ready to be shown as it stands.
                falhaLogin = true;
                throw EDatabaseError(erroLogin);
            }
        }
        transacao.Commit();
    } catch (const Exception& e) {
        // The user is told and keeps every edit, to correct it and press OK again.
        if (falhaLogin)
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        else
            MostraErroOriginal(QStringLiteral("Não foi possível gravar o usuário."), e.Message());
        // The row was posted before the attempt and has to be open again for the user to correct
        // it.
        Usuario->Edit();
        return false;
    }
    // The cache is given up only after the transaction has been committed. Before that it is still
    // needed for another attempt.
    Usuario->CommitUpdates();
    if (qrPapeisUSU->Active())
        qrPapeisUSU->CommitUpdates();
    bool& gravou = g.gravou;
    gravou = true;
    if (!loginNaTransacao) {
        // The row is already committed at this point, so an error cannot take it back. It is
        // shown, and gravou goes to false while the method still answers true, since there is a
        // saved row to return to.
        const QString erro = GravaLoginBanco(existente, apelido, senha, confirmacao, senhaNova, avisoLogin);
        if (!erro.isEmpty()) {
            MostraMensagem(erro, QStringLiteral("Erro"), 0);
            gravou = false;
        }
    }
    // A notice without failure, for example that an existing user has no login in the database
    // yet.
    if (!avisoLogin.isEmpty())
        MostraMensagem(avisoLogin, QStringLiteral("Aviso"), 1);
    return true;
}

// The saved row reopened and shown, the window back to browsing.
void TfrmUsuarios::VoltaANavegacao(const GravacaoUsuario& g)
{
    const QString& textoLocaliza = g.textoLocaliza;
    const QString& apelido = g.apelido;
    const QString& filusu = g.filusu;
    const QString& codusu = g.codusu;
    try {
        AbreQueryUsuario();
        // Searched by key, because the nickname may just have been changed.
        Usuario->Locate(QStringList{QStringLiteral("FILUSU"), QStringLiteral("CODUSU")}, QVariantList{filusu, codusu});
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
    }
    // Browse state.
    AjustaBotoes(false);
    btIncluiPapel->setEnabled(false);
    btExcluiPapel->setEnabled(false);
    AjustaModoEdicao(false);
    pcPermissoes->setCurrentIndex(0);
    // After the save the user exists, so later role changes and checks must take the path of
    // existing users.
    ModoInclusaoUsuario = false;
    edSenha->clear();
    edConfirma->clear();
    const bool b = Localiza->blockSignals(true);
    Localiza->setEditText(apelido);
    Localiza->blockSignals(b);
    // Needs the cursor on the saved row, set by the search above; it decides by itself whether the
    // script window may open.
    btnScriptClick();
    Localiza->setFocus();
    // A new user had no lookup text, so the nickname just typed is used instead.
    PosicionaApelido(textoLocaliza.isEmpty() ? apelido : textoLocaliza);
    CarregaTela();
    MostraPermissoes(false);
}

// The user's database login and passwords after the row: the login is created when missing,
// and a password changes only when one was typed (a new user without one takes the
// configured default). Returns the error text, empty when all went well; `aviso` gets what
// the administrator must know although nothing failed.
QString TfrmUsuarios::GravaLoginBanco(bool existente, const QString& apelido, const QString& senha, const QString& confirmacao,
                                      bool senhaNova, QString& aviso)
{
    try {
        // The login exists: the one thing that may change is the password, and only if a new one
        // was typed.
        if (existente && ExisteUsuarioBanco(apelido)) {
            if (senhaNova)
                return AlteraSenhaSistema(apelido, senha);
            return QString();
        }
        // An existing user without a login and without a typed password: nothing is created, and
        // the notice goes back through aviso with no error.
        if (existente && senha.isEmpty()) {
            // Creating the login now would need a password nobody chose: the user's own
            // password stays, and the login is made once a password is typed.
            aviso = QStringLiteral("O usuário %1 não tem login no banco de dados. Informe uma senha para criá-lo.").arg(apelido);
            return QString();
        }
        QString senhaFinal = senha;
        try {
            // Reached by a new user, or by an existing one without a login who typed a password.
            // The password may be empty for a new user; the end of this method deals with that.
            CriaUsuarioBanco(apelido, senhaFinal, ApelidoUsuario);
            if (existente && !senha.isEmpty() && !confirmacao.isEmpty()
                && MostraMensagem(QStringLiteral("Deseja alterar também a senha no banco de dados?"), QStringLiteral("Mudança de Senha"), 3)
                       == idYes)
                AlteraSenhaUsuarioBanco(apelido, senha);
        } catch (const Exception& e) {
            // Answered as text and not thrown, so the caller decides: on PostgreSQL the
            // transaction is undone, elsewhere the message is shown.
            return QStringLiteral("Não foi possível alterar informações do Usuário no banco de dados\n\r") + e.Message();
        }
        // Without a typed password the user gets the configured default, expired, so that the
        // first login asks for a password of the user's own.
        if (senha.isEmpty())
            return DefineSenhaPadraoExpirada(apelido);
        return AlteraSenhaSistema(apelido, senhaFinal);
    } catch (const Exception& e) {
        // No database exception gets out of this method. The call after the commit relies on it,
        // as it has no try of its own.
        return e.Message();
    }
}

// ------------------------------------------------------------------ script, deactivation, undo

void TfrmUsuarios::btnScriptClick()
{
    // Opens the script window for the current user. The conditions are tested from the session to
    // the row: schema owner, privilege in the database, window state and finally an active user.
    const QString dono = Dono();
    if (!EhDono(ApelidoUsuario)) {
        MostraMensagem(QStringLiteral("Somente o usuário ") + dono + QStringLiteral(" poderá executar esta operação."),
                       QStringLiteral("Execução de Script"), 0);
        return;
    }
    if (!VerificaSuperUsuario(ApelidoUsuario)) {
        MostraMensagem(QStringLiteral("Não há privilégio suficiente selecionar os usuários no banco,\n\rO usuário ") + ApelidoUsuario
                           + QStringLiteral(" deve ter permissão (createuser)!"),
                       QStringLiteral("Erro"), 2);
        return;
    }
    // Left without a message: the call also comes from VoltaANavegacao after a save, and right
    // after a deactivation there is nothing to offer.
    if (!isVisible() || DesativacaoRecente)
        return;
    if (!Usuario->Active() || Usuario->IsEmpty())
        return;
    if (Usuario->FieldByName(QStringLiteral("SIGNAT")).AsInteger() < 0) {
        MostraMensagem(QStringLiteral("Você não pode gerar script para um usuário inativo!"), QStringLiteral("Aviso"), 0);
        return;
    }
    const QString filial = Usuario->FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString codigo = Usuario->FieldByName(QStringLiteral("CODUSU")).AsString();
    // If a function was set from outside it takes the place of the dialog and gets just the key.
    if (AbreScript) {
        AbreScript(filial, codigo);
        return;
    }
    TFRMGeraUsuario f(ConexaoPadrao(), filial, codigo, Usuario->FieldByName(QStringLiteral("APEUSU")).AsString(), this);
    f.exec();
}

void TfrmUsuarios::BtnDesativaClick()
{
    if (!Usuario->Active() || Usuario->IsEmpty())
        return;
    // Kept to put the old value back if the change is refused.
    const int antigo = int(Usuario->FieldByName(QStringLiteral("SIGNAT")).AsInteger());
    if (Usuario->State() == TZDataSetState::dsBrowse)
        Usuario->Edit();
    // Changes the sign, so the same button deactivates and activates again. The new value stays in
    // the row until OK saves it and can be undone before that.
    const int novo = NegaSignat(antigo);
    Usuario->FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(novo);
    bool aceito = true;
    // Only deactivating has conditions; activating a user again is accepted as it is.
    if (novo < 0) {
        // Read by btnScriptClick, which then stays quiet after the save, until a user is chosen
        // again.
        DesativacaoRecente = true;
        Subordinados->Close();
        Subordinados->ParamByName(QStringLiteral("FILSUP")).SetValue(Usuario->FieldByName(QStringLiteral("FILUSU")).Value());
        Subordinados->ParamByName(QStringLiteral("CODSUP")).SetValue(Usuario->FieldByName(QStringLiteral("CODUSU")).Value());
        Subordinados->Open();
        // Compares the key with that of the session: users cannot deactivate themselves. Active
        // subordinates are the second obstacle.
        if (Usuario->FieldByName(QStringLiteral("FILUSU")).AsString() == FilialUsuario
            && Usuario->FieldByName(QStringLiteral("CODUSU")).AsString() == CodigoUsuario) {
            MostraMensagem(QStringLiteral("Você não pode desativar a si mesmo."), QStringLiteral("Aviso"), 1);
            aceito = false;
        } else if (!Subordinados->IsEmpty()) {
            MostraMensagem(QStringLiteral("Este usuário não pode ser desativado pois há usuários subordinados a ele!"),
                           QStringLiteral("Aviso"), 1);
            aceito = false;
        }
    } else {
        DesativacaoRecente = false;
    }
    if (!aceito) {
        // The refused value has already been written to the row, so it must be replaced, or OK
        // would save it.
        Usuario->FieldByName(QStringLiteral("SIGNAT")).SetAsInteger(antigo);
        return;
    }
    lbDesativado->setVisible(novo < 0);
    BtnDesativa->setText(novo < 0 ? QStringLiteral("   &Ativa   ") : QStringLiteral("D&esativa"));
}

void TfrmUsuarios::BtnDesfazClick()
{
    const QString apelido = Localiza->currentText().trimmed();
    // A chosen user stands in edit state from the start, so the question comes even if nothing was
    // typed.
    const bool alterado = Usuario->Active()
                          && (Usuario->State() != TZDataSetState::dsBrowse || Usuario->UpdatesPending());
    bool abandona = true;
    if (alterado)
        abandona = MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações ?"),
                                  QStringLiteral("Abandono de alteração"), 3)
                   == idYes;
    if (abandona) {
        edAPEUSU->clear();
        if (Usuario->Active()) {
            // The open edit is cancelled first; CancelUpdates then drops what had already been
            // posted to the cache.
            if (Usuario->State() != TZDataSetState::dsBrowse)
                Usuario->Cancel();
            Usuario->CancelUpdates();
        }
        if (qrPapeisUSU->Active())
            qrPapeisUSU->CancelUpdates();
        qrPapeisUSU->Close();
        // After the query has been closed, so that the grid does not go on showing its lines.
        m_modeloPapeis->Recarrega();
        ModoInclusaoUsuario = false;
        AjustaBotoes(false);
        AjustaModoEdicao(false);
        pcDados->setCurrentIndex(0);
        Localiza->setFocus();
    }
    if (!abandona)
        return;
    // Read anew, since the cursor and the values have to come from the database again.
    AbreQueryUsuario();
    if (Usuario->IsEmpty()) {
        // With no user in the list there is nothing to browse, so the window goes straight to a
        // new one.
        EditaUsuario(true);
        AjustaBotoes(true);
        AjustaModoEdicao(true);
        return;
    }
    PosicionaApelido(apelido);
    CarregaTela();
    MostraPermissoes(false);
}

// Asks about open changes and answers whether the window may close. Refusing to save loses them,
// since they exist only in the cache.
bool TfrmUsuarios::FormCloseQuery()
{
    // The state alone is not enough: FormShow leaves the row in edit state while browsing, and
    // only then is OkBtn disabled.
    const bool alterado = Usuario->Active() && OkBtn->isEnabled()
                          && (Usuario->State() != TZDataSetState::dsBrowse || Usuario->UpdatesPending());
    if (alterado) {
        const int r = MostraMensagem(QStringLiteral("O arquivo de Usuários foi alterado. Deseja gravá-lo antes de sair da tela?"),
                                     QStringLiteral("Saída"), 4);
        if (r == idCancel)
            return false;
        // A save that failed keeps the window open with its edits, so that the user can correct
        // them.
        if (r == idYes && !OkBtnClick())
            return false;
    }
    for (TZQuery* q : {Usuario, Superior, Filial, TrazCodFilial, qr_CtaDif, qr_CtaGer, qr_Cfg})
        q->Close();
    return true;
}

// Ignoring the event keeps the window; accepting it destroys the window, as the constructor asked
// for deletion on close.
void TfrmUsuarios::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmUsuarios::keyPressEvent(QKeyEvent* e)
{
    // The keys do the work of the buttons and must ask the same permission, so each tests whether
    // its button is enabled. Without this F12 could save while browsing.
    switch (e->key()) {
    case Qt::Key_F6:
        if (BtnDesativa->isEnabled())
            BtnDesativaClick();
        // The key is used up even when the button is closed, so it does not travel on to the
        // parent.
        return;
    case Qt::Key_F10:
        if (BtnNovo->isEnabled())
            BtnNovoClick();
        return;
    case Qt::Key_F12:
        if (OkBtn->isEnabled())
            OkBtnClick();
        return;
    case Qt::Key_Escape:
        // Two steps: the first Esc undoes the edit, and with nothing to undo it closes the window.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field, like Tab, and does not save; F12 does that.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
