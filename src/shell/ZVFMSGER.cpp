#include "ZVFMSGER.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMsgDBError* frmMsgDBError = nullptr;

namespace {
const QChar Aspas = QLatin1Char('"');
const QString CrLf = QStringLiteral("\r\n");

bool NomeChar(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit() || c == QLatin1Char('_'); }

// The primary message of a server error: its first line without the severity prefix.
QString LinhaPrincipal(const QString& texto)
{
    QString t = texto.section(QLatin1Char('\n'), 0, 0);
    for (const char* p : {"ERROR:", "ERRO:", "FATAL:"})
        if (t.startsWith(QLatin1String(p)))
            t = t.mid(int(qstrlen(p))).trimmed();
    return t;
}
} // namespace

TfrmMsgDBError::TfrmMsgDBError(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMsgDBError"));
    setWindowTitle(QStringLiteral("Aviso"));
    resize(520, 260);
    auto* vl = new QVBoxLayout(this);
    Quadro = new QTextEdit(this);
    Quadro->setObjectName(QStringLiteral("Quadro"));
    Quadro->setReadOnly(true);
    Quadro->setLineWrapMode(QTextEdit::NoWrap);
    Quadro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Quadro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vl->addWidget(Quadro, 1);
    auto* barra = new QToolBar(this);
    btDetalhe = new QToolButton(barra);
    btDetalhe->setObjectName(QStringLiteral("btDetalhe"));
    btDetalhe->setText(QStringLiteral("&Detalhes"));
    btDetalhe->setToolTip(QStringLiteral("Exibe Detalhes"));
    btOk = new QToolButton(barra);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setText(QStringLiteral("O&K"));
    btOk->setToolTip(QStringLiteral("Confirma. Via teclado use F12"));
    btOk->setShortcut(QKeySequence(Qt::Key_F12));
    auto* espaco = new QWidget(barra);
    espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barra->addWidget(espaco);
    barra->addWidget(btDetalhe);
    barra->addWidget(btOk);
    vl->addWidget(barra);
    connect(btDetalhe, &QToolButton::clicked, this, &TfrmMsgDBError::btDetalheClick);
    connect(btOk, &QToolButton::clicked, this, &QDialog::accept);
    if (!frmMsgDBError)
        frmMsgDBError = this;
    DefineTratamentoErroAtualizacaoPadrao([](TZQuery& q, const Exception& e) { ::TrataErroAtualizacao(q, e); });
}

TfrmMsgDBError::~TfrmMsgDBError()
{
    if (frmMsgDBError == this) {
        frmMsgDBError = nullptr;
        DefineTratamentoErroAtualizacaoPadrao(nullptr);
    }
}

void TfrmMsgDBError::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ExibindoOriginal = false;
    btDetalheClick();
}

void TfrmMsgDBError::btDetalheClick()
{
    if (!ExibindoOriginal) {
        Quadro->setPlainText(MensagemTraduzida);
        btDetalhe->setText(QStringLiteral("Detalhe >>"));
        btDetalhe->setToolTip(QStringLiteral("Exibe mensagem mais técnica"));
    } else {
        Quadro->setPlainText(MensagemOriginal);
        btDetalhe->setText(QStringLiteral("<< Volta"));
        btDetalhe->setToolTip(QStringLiteral("Volta a exibir a mensagem original"));
    }
    ExibindoOriginal = !ExibindoOriginal;
}

QString TfrmMsgDBError::TraduzMensagemCampo(const QString& mensagem)
{
    QString t = mensagem;
    const std::pair<const char*, const char*> trocas[] = {{"is not a valid value for field", "não é um valor válido para o campo"},
                                                          {"The allowed range is", "O intervalo válido é de"},
                                                          {" to ", " até "},
                                                          {"~", " "}};
    for (const auto& [de, para] : trocas) {
        const QString d = QString::fromUtf8(de);
        const int i = t.indexOf(d);
        if (i >= 0)
            t.replace(i, d.size(), QString::fromUtf8(para));
    }
    return t;
}

void TfrmMsgDBError::TratarExcecao(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    QApplication::beep();
    const QString mensagem = MensagemExcecao(e);
    GravaLogErro(mensagem, QStringLiteral("ERRO"), QStringLiteral("Aviso de Erro Geral"));
    if (auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
        // Errors the server raised carry its code; the rest are the data layer's own.
        if (!db->CodigoNativo.isEmpty()) {
            // An error the program does not word itself: a sentence of ours, then the server's.
            if (!MostraErroBDE(*db))
                MostraMensagem(QStringLiteral("O banco de dados não aceitou a operação. Mensagem do servidor:") + QLatin1Char('\n')
                                   + mensagem,
                               QStringLiteral("Erro"), 0);
            return;
        }
        MostraMensagem(TraduzMensagemCampo(mensagem), QStringLiteral("Erro!"), 0);
        return;
    }
    MostraMensagem(mensagem, QStringLiteral("Erro"), 0);
}

void TfrmMsgDBError::TrataErroDataSet(TZQuery&, const Exception& e)
{
    TratarExcecao(e);
    throw EAbort();
}

void TfrmMsgDBError::TrataErroAtualizacao(TZQuery&, const Exception& e)
{
    TratarExcecao(e);
    throw EAbort();
}

bool TfrmMsgDBError::MostraErroBDE(const EDatabaseError& e)
{
    MensagemTraduzida = e.Message();
    MensagemOriginal = e.Message();
    if (!TraduzRestricao(MensagemTraduzida) && !ExtraiMensagemServidor(e, MensagemTraduzida))
        return false;
    if (ExibeDialogo)
        ExibeDialogo(*this);
    else if (!RespostaMensagensDefinida())
        exec();
    return true;
}

bool TfrmMsgDBError::ExtraiMensagemServidor(const EDatabaseError& e, QString& texto)
{
    // Messages raised by the database's own routines: RAISE EXCEPTION (P0001) on
    // PostgreSQL, an application error number from 20001 up on Oracle.
    const QString codigo = e.CodigoNativo.trimmed();
    if (ObtemTipoBanco() == 0) {
        bool numerico = false;
        const int numero = codigo.startsWith(QLatin1Char('-')) ? codigo.mid(1).toInt(&numerico) : codigo.toInt(&numerico);
        if (!numerico || numero < 20001)
            return false;
    } else if (codigo != QLatin1String("P0001")) {
        return false;
    }
    QString t = e.Message();
    // The server's text ends with the routine's call stack; the sentence comes before it.
    const int contexto = t.indexOf(QStringLiteral("CONTEXT:"));
    if (contexto >= 0)
        t = t.left(contexto);
    const int dp = t.indexOf(QStringLiteral(": "));
    if (dp >= 0)
        t = t.mid(dp + 2);
    const int ora = t.indexOf(QStringLiteral("ORA-"));
    if (ora >= 0)
        t = t.left(ora);
    texto = t.trimmed().isEmpty() ? t : t.trimmed();
    return true;
}

bool TfrmMsgDBError::ExtraiNomeRestricao(const QString& mensagem, QString& nome)
{
    QString t = LinhaPrincipal(mensagem);
    t.remove(Aspas);
    t = t.toUpper();
    const char* const prefixos[] = {"PK_", "FK_", "CK_", "NN_", "AK_", "I_UQ_", "UQ_", "UQ", "PK", "AK"};
    for (const char* p : prefixos) {
        const QString prefixo = QString::fromLatin1(p);
        const int i = t.indexOf(prefixo);
        if (i < 0)
            continue;
        int f = i;
        while (f < t.size() && NomeChar(t[f]))
            ++f;
        nome = t.mid(i, f - i);
        if (prefixo == QLatin1String("UQ") || prefixo == QLatin1String("PK"))
            nome.insert(2, QLatin1Char('_'));
        else if (prefixo == QLatin1String("I_UQ_"))
            nome = nome.mid(2);
        return true;
    }
    if (!t.contains(QStringLiteral("NULL")))
        return false;
    QString tabela, coluna;
    const int dono = t.indexOf(QStringLiteral("ZELVAR."));
    static const char* const prefixosTabela[] = {"ZV_", "TD_", "TL_", "TW_", "TP_", "TR_"};
    if (dono >= 0) {
        // Oracle: ... (ZELVAR.ZV_CLI.NOMCLI)
        bool conhecida = false;
        for (const char* p : prefixosTabela)
            if (t.contains(QStringLiteral("ZELVAR.") + QLatin1String(p)))
                conhecida = true;
        if (!conhecida)
            return false;
        const QString resto = t.mid(dono + 7);
        tabela = resto.section(QLatin1Char('.'), 0, 0);
        coluna = resto.section(QLatin1Char('.'), 1);
    } else {
        // PostgreSQL: NULL VALUE IN COLUMN NOMCLI OF RELATION ZV_CLI VIOLATES NOT-NULL CONSTRAINT
        static const QString emColuna = QStringLiteral("IN COLUMN ");
        static const QString daRelacao = QStringLiteral(" OF RELATION ");
        const int c = t.indexOf(emColuna);
        const int r = t.indexOf(daRelacao);
        if (c < 0 || r < c)
            return false;
        coluna = t.mid(c + emColuna.size(), r - c - emColuna.size());
        tabela = t.mid(r + daRelacao.size()).section(QLatin1Char(' '), 0, 0);
        bool conhecida = false;
        for (const char* p : prefixosTabela)
            if (tabela.startsWith(QLatin1String(p)))
                conhecida = true;
        if (!conhecida)
            return false;
    }
    nome = QStringLiteral("NN_") + tabela + QLatin1Char('_') + coluna;
    const int fecha = nome.indexOf(QLatin1Char(')'));
    if (fecha >= 0)
        nome = nome.left(fecha);
    if (nome.contains(QStringLiteral("ZV_")))
        nome.remove(QStringLiteral("ZV_"));
    else if (nome.contains(QStringLiteral("TD_")))
        nome.replace(QStringLiteral("TD_"), QStringLiteral("D"));
    else if (nome.contains(QStringLiteral("TL_")))
        nome.replace(QStringLiteral("TL_"), QStringLiteral("L"));
    else if (nome.contains(QStringLiteral("TW_")))
        nome.replace(QStringLiteral("TW_"), QStringLiteral("W"));
    else if (nome.contains(QStringLiteral("TP_")))
        nome.replace(QStringLiteral("TP_"), QStringLiteral("P"));
    else if (nome.contains(QStringLiteral("TR_")))
        nome.replace(QStringLiteral("TR_"), QStringLiteral("R"));
    else
        return false;
    return true;
}

bool TfrmMsgDBError::AnalisaRestricao(const QString& nomeRestricao, TmsgDBErro& r)
{
    const QString nome = nomeRestricao.toUpper();
    const QString prefixo = nome.left(3);
    const QString resto = nome.mid(3);
    const int sep = resto.indexOf(QLatin1Char('_'));
    const QString codigoTabela = sep < 0 ? resto : resto.left(sep);
    const QString coluna = sep < 0 ? QString() : resto.mid(sep + 1);
    static const char* const tipos[] = {"PK_", "FK_", "CK_", "NN_", "AK_", "UQ_"};
    int tipo = -1;
    for (int i = 0; i < 6; ++i)
        if (prefixo == QLatin1String(tipos[i]))
            tipo = i;
    if (tipo < 0)
        return false;
    TmsgDBErro x;
    x.Tipo = uint8_t(tipo);
    if (!LocalizaTabelaDicionario(codigoTabela, x.Tabela, x.DescricaoTabela))
        return false;
    if (tipo >= 2) {
        // A column outside the dictionary is named as the server names it.
        if (!LocalizaColunaDicionario(x.Tabela, coluna, x.Campo, x.DescricaoCampo))
            x.Campo = coluna;
    } else if (tipo == 1) {
        if (!LocalizaTabelaDicionario(coluna, x.Campo, x.DescricaoCampo))
            return false;
    }
    x.Tabela = x.Tabela.trimmed();
    x.Campo = x.Campo.trimmed();
    x.DescricaoTabela = x.DescricaoTabela.trimmed();
    x.DescricaoCampo = x.DescricaoCampo.trimmed();
    r = x;
    return true;
}

bool TfrmMsgDBError::LocalizaTabelaDicionario(const QString& codigoDado, QString& nome, QString& caption)
{
    QString codigo = codigoDado;
    if (codigo.size() == 4) {
        const QChar c = codigo[0];
        if (c == QLatin1Char('W') || c == QLatin1Char('L') || c == QLatin1Char('P') || c == QLatin1Char('R'))
            codigo = codigo.mid(1);
        else if (c != QLatin1Char('D'))
            return false;
    }
    TZConnection* con = ConexaoPadrao();
    if (con && con->Connected()) {
        try {
            TZQuery q(con);
            q.SQL().Add(QStringLiteral("SELECT NOMTAB,PATH FROM ZV_ARQ WHERE CODTAB = :CODTAB"));
            q.ParamByName(QStringLiteral("CODTAB")).SetValue(codigo);
            q.Open();
            if (!q.Eof()) {
                caption = q.FieldByName(QStringLiteral("NOMTAB")).AsString();
                nome = q.FieldByName(QStringLiteral("PATH")).AsString().trimmed();
                return true;
            }
            if (ObtemTipoBanco() == 0) {
                TZQuery c2(con);
                c2.SQL().Add(QStringLiteral(" SELECT DISTINCT R.TABLE_NAME AS NAME    FROM sys.dba_constraints c, sys.dba_cons_columns r "
                                            "          WHERE R.constraint_name = c.r_constraint_name                   and r.owner = c.r_owner "
                                            "                                      AND C.CONSTRAINT_NAME = :NOME    AND c.owner = 'ZELVAR'"));
                c2.ParamByName(QStringLiteral("NOME")).SetValue(QStringLiteral("FK_") + codigoDado);
                c2.Open();
                caption = c2.Eof() ? QString() : c2.FieldByName(QStringLiteral("NAME")).AsString();
                nome = codigo;
                return true;
            }
        } catch (const Exception&) {
            // A database without the data dictionary names tables by their codes.
        }
    }
    caption = codigoDado;
    nome = codigo;
    return true;
}

bool TfrmMsgDBError::LocalizaColunaDicionario(const QString& tabela, const QString& coluna, QString& colunaSaida, QString& caption)
{
    TZConnection* con = ConexaoPadrao();
    if (!con || !con->Connected())
        return false;
    try {
        TZQuery q(con);
        q.SQL().Add(QStringLiteral("SELECT LAY.NOMCPO,LAY.NOMUSU FROM ZV_ARQ ARQ, ZV_LAY LAY WHERE ARQ.CODTAB = LAY.CODTAB "
                                   "AND ARQ.PATH = :NOMETBL AND LAY.NOMCPO = :NOMECOL "));
        q.ParamByName(QStringLiteral("NOMETBL")).SetValue(tabela);
        q.ParamByName(QStringLiteral("NOMECOL")).SetValue(coluna);
        q.Open();
        if (q.Eof())
            return false;
        colunaSaida = coluna;
        caption = q.FieldByName(QStringLiteral("NOMUSU")).AsString();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TfrmMsgDBError::TraduzRestricao(QString& texto)
{
    QString nome;
    TmsgDBErro r;
    if (!ExtraiNomeRestricao(texto, nome) || !AnalisaRestricao(nome, r))
        return false;
    QString modelo;
    switch (r.Tipo) {
    case 0:
        modelo = QStringLiteral("%1, já existe um item com este código. Defina um código exclusivo e tente novamente.");
        break;
    case 1:
        modelo = QStringLiteral("Ocorreu uma das situações abaixo:") + CrLf +
                 QStringLiteral("1) %1, tentou-se gravar um código que precisar existir em %2. Entre com um código existente e tente mais uma vez.") +
                 CrLf + QStringLiteral("2) Antes de eliminar um código %3, é preciso eliminá-lo em %4.");
        break;
    case 2:
        modelo = QStringLiteral("%1, tentou-se gravar um valor em %2 que não é válido. Verifique os valores permitidos e tente novamente.");
        break;
    case 3:
        modelo = QStringLiteral("%1, faltou definir um valor para %2. Informe qual o valor e tente outra vez.");
        break;
    default:
        modelo = QStringLiteral("%1, tentou-se gravar um valor em %2 que já é utilizado.");
        break;
    }
    const QString a1 = r.DescricaoTabela.isEmpty() ? QStringLiteral("Na tabela ") + r.Tabela : QStringLiteral("Em ") + Aspas + r.DescricaoTabela + Aspas;
    const QString a2 = r.DescricaoCampo.isEmpty() ? r.Campo : Aspas + r.DescricaoCampo + Aspas;
    const QString a3 = r.DescricaoCampo.isEmpty() ? QStringLiteral("na tabela ") + r.Campo : QStringLiteral("em ") + Aspas + r.DescricaoCampo + Aspas;
    const QString a4 = r.DescricaoTabela.isEmpty() ? r.Tabela : Aspas + r.DescricaoTabela + Aspas;
    const QString args[] = {a1, a2, a3, a4};
    // One pass, so that a caption holding "%2" is not read as a placeholder.
    QString saida;
    for (int i = 0; i < modelo.size(); ++i) {
        if (modelo[i] == QLatin1Char('%') && i + 1 < modelo.size() && modelo[i + 1] >= QLatin1Char('1') && modelo[i + 1] <= QLatin1Char('4')) {
            saida += args[modelo[i + 1].unicode() - '1'];
            ++i;
        } else {
            saida += modelo[i];
        }
    }
    texto = saida;
    return true;
}

TfrmMsgDBError* CriaFrmMsgDBError()
{
    if (!frmMsgDBError)
        new TfrmMsgDBError();
    return frmMsgDBError;
}

void TratarExcecao(const std::exception& e) { CriaFrmMsgDBError()->TratarExcecao(e); }

void TrataErroAtualizacao(TZQuery& dataset, const Exception& e) { CriaFrmMsgDBError()->TrataErroAtualizacao(dataset, e); }

bool EntregaComTratamento(const std::function<bool()>& entrega)
{
    try {
        return entrega();
    } catch (const std::exception& e) {
        TratarExcecao(e);
    } catch (...) {
        TratarExcecao(Exception(QStringLiteral("Erro desconhecido.")));
    }
    return false;
}
