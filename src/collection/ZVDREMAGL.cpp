/*
 * Exports a bank remittance file of 240-column records and logs it. PortadorAtual supplies the
 * account chosen in quPortador; Exporta checks it, opens the records and passes every line through
 * TContadoresRemessaAGL, which replaces the count marks with running values. Once the user
 * confirms the file, the pending instructions are dated and the bank's remittance number advances.
 * Logging and these updates share one transaction.
 */
#include "ZVDREMAGL.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QFile>

TdmRemAGL* dmRemAGL = nullptr;

TdmRemAGL* CriaDmRemAGL()
{
    if (!dmRemAGL)
        dmRemAGL = new TdmRemAGL();
    return dmRemAGL;
}

static TRegistraCriacaoInicial s_registro(300, "dmRemAGL", [](QObject*) -> QObject* { return CriaDmRemAGL(); });

namespace {

// Every mark passed by Preenche is as long as the width given with it, such as "|L#|" with 4, so
// the replacement keeps the later columns in place. The cut to 240 holds the record length if a
// value outgrows its mark.
QString Substitui(const QString& linha, const char* marca, const QString& valor, int largura)
{
    return SubstituiTexto(linha, QString::fromLatin1(marca), PreencheEsquerda(valor, QLatin1Char('0'), largura), false).left(240);
}

} // namespace

// Must run exactly once per record, in file order, because every call advances the counts, and the
// counts are updated before the marks are replaced, so a record includes itself. With types 1, 3,
// 3, 5 from fresh counters, the last record gets "0001" for |L#|, "000002" for |QR#G| and "000004"
// for |QT#D|.
QString TContadoresRemessaAGL::Preenche(const QVariant& tipreg, const QString& linha)
{
    const QString texto = tipreg.toString().trimmed();
    bool ok = false;
    const int numero = texto.toDouble(&ok);
    ++linhas;
    if (texto == QLatin1String("3")) {
        ++detalhes;
        ++detalhesLote;
        // Position 119 counts from 0, so the value is read from columns 120 to 134 of the line as
        // received.
        soma += Currency::DoTexto(linha.mid(119, 15));
    }
    // Compared as a number, so "01" opens a lot just as "1" does; text that is no number never
    // does. The reset comes before the replacement, so the opening record itself shows zero
    // details.
    if (ok && numero == 1) {
        ++lotes;
        detalhes = 0;
        detalhesLote = 0;
    }
    QString s = linha.left(240);
    s = Substitui(s, "|L#|", QString::number(lotes), 4);
    s = Substitui(s, "|*#*|", QString::number(detalhes), 5);
    s = Substitui(s, "|QR#G|", QString::number(detalhesLote), 6);
    s = Substitui(s, "||ST#V||", soma.ParaTexto(), 8);
    s = Substitui(s, "|QL#T|", QString::number(lotes), 6);
    s = Substitui(s, "|QT#D|", QString::number(linhas), 6);
    return s;
}

TdmRemAGL::TdmRemAGL(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmRemAGL"));
    quPortador = new TZQuery(m_conexao, this);
    quPortador->Name = QStringLiteral("quPortador");
    // The LEFT JOIN keeps accounts without an agreement in the list, and Exporta refuses them
    // later with a message. COALESCE keeps NOME from turning null for them: it becomes "AE.AGL".
    quPortador->SQL().Assign({
        QStringLiteral("SELECT COB.DESCOB, CTB.CODBCO, CTB.NUMAGE, CTB.CTACRR, COB.CODCCB, CNV.CODCNV,"),
        QStringLiteral("       'AE' || COALESCE(CNV.CODCNV,'') || '.AGL' AS NOME"),
        QStringLiteral("  FROM ZV_CTB CTB"),
        QStringLiteral("  JOIN ZV_CTA CTA ON CTA.CODFIL = CTB.FILCTA AND CTA.SEQUEN = CTB.SEQCTA AND CTA.TIPCTA = CTB.TIPCTA"),
        QStringLiteral("  JOIN TD_COB COB ON COB.FILCTA = CTA.CODFIL AND COB.SEQCTA = CTA.SEQUEN"),
        QStringLiteral("                 AND COALESCE(COB.TIPCTA, CTA.TIPCTA) = CTA.TIPCTA"),
        QStringLiteral("  LEFT JOIN ZV_CTBXCCB CNV ON CNV.CODBCO = CTB.CODBCO AND CNV.NUMAGE = CTB.NUMAGE"),
        QStringLiteral("                          AND CNV.CTACRR = CTB.CTACRR AND CNV.CODCCB = COB.CODCCB"),
        QStringLiteral(" WHERE COB.GERTIT = 'T'"),
        QStringLiteral(" ORDER BY COB.DESCOB"),
    });
    qrDim_quRegistros = new TZQuery(m_conexao, this);
    qrDim_quRegistros->Name = QStringLiteral("qrDim_quRegistros");
    qrDim_quRegistros->SQL().Assign(SqlRegistros());
    qrGeral = new TZQuery(m_conexao, this);
    qrGeral->Name = QStringLiteral("qrGeral");
}

TdmRemAGL::~TdmRemAGL()
{
    if (dmRemAGL == this)
        dmRemAGL = nullptr;
}

// Without a connection of its own the module falls back to the default one.
TZConnection* TdmRemAGL::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

void TdmRemAGL::Progresso(int p) const
{
    if (AoProgredir)
        AoProgredir(p);
}

QStringList TdmRemAGL::SqlRegistros()
{
    // The five views are joined inside TAB so that the appended filter applies to all of them at
    // once. SELECT * with UNION ALL needs the views to have matching columns in the same order.
    return QStringList{
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT * FROM TV_IXT_HAQ_BESC UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_HLT_BESC UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_SGD_BESC UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_TLT_BESC UNION ALL"),
        QStringLiteral("SELECT * FROM TV_IXT_TAQ_BESC) TAB"),
    } + FiltroRegistrosRemessa();
}

void TdmRemAGL::AbrePortadores()
{
    quPortador->Close();
    quPortador->Open();
}

TPortadorRemessa TdmRemAGL::PortadorAtual() const
{
    TPortadorRemessa p;
    // With no current row the empty record is returned, and Exporta stops at its blank codcnv.
    if (!quPortador->Active() || quPortador->IsEmpty())
        return p;
    const auto t = [this](const char* c) { return quPortador->FieldByName(QString::fromLatin1(c)).AsString(); };
    p.codbco = t("CODBCO");
    p.numage = t("NUMAGE");
    p.ctacrr = t("CTACRR");
    p.codccb = quPortador->FieldByName(QStringLiteral("CODCCB")).Value();
    p.codcnv = t("CODCNV");
    p.nome = t("NOME");
    return p;
}

bool TdmRemAGL::ContaPolicia()
{
    // A null setting turns into an empty string, so it counts as not informed, like blanks.
    return !Conexao()->ExecSQLScalar(QStringLiteral("SELECT TIPCCC_PMI FROM ZV_CFG")).toString().trimmed().isEmpty();
}

void TdmRemAGL::Executa(const QStringList& sql, const QVariantMap& parametros) { ExecutaSqlRemessa(qrGeral, sql, parametros); }

// True only after the commit. The checks come before CriaArquivoRemessa, so a refused export does
// not get as far as creating the file.
bool TdmRemAGL::Exporta(const TPortadorRemessa& p, const QString& filial, const QString& arquivo)
{
    const QString aviso = QStringLiteral("Aviso");
    if (!ContaPolicia()) {
        MostraMensagem(QStringLiteral("É necessário informar a Conta Corrente para Polícia Militar. \n\r"
                                      "Em: Config - Ambiente - N.F. Emitidas - Principal"),
                       aviso, 1);
        return false;
    }
    if (p.codcnv.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário informar o Código de Convênio com o Banco. \n\r"
                                      "Em: Principal - Tabelas - Contas Bancárias."),
                       aviso, 1);
        return false;
    }
    if (!RemessaInformada(p, filial, arquivo))
        return false;
    QFile f;
    if (!CriaArquivoRemessa(f, arquivo))
        return false;
    Progresso(0);
    bool gravado = false;
    try {
        // Runs before the transaction scope is opened, and so outside it.
        ProcessaTitulosSemSegundaMensagem();
        TTransacaoEscopo t(*Conexao());
        const int linhas = AbreRegistrosRemessa(qrDim_quRegistros, p, filial);
        if (linhas == 0) {
            MostraMensagem(QStringLiteral("Nenhum registro encontrado."), aviso, 1);
        } else {
            const QString seqenv = RegistraEnvioRemessa(qrGeral, filial, arquivo);
            // New counters for each export, so the numbering never continues from an earlier file.
            // The lambda holds them by reference, which keeps the counts from one record to the
            // next.
            TContadoresRemessaAGL contadores;
            GravaRegistrosRemessa(
                f, qrDim_quRegistros, qrGeral, filial, seqenv, linhas,
                [&contadores](const QVariant& tipreg, const QString& linha) { return contadores.Preenche(tipreg, linha); },
                [this](int v) { Progresso(v); });
            // Empties the buffer before the question, so the user can inspect the full file, and a
            // write error is raised before anything is marked as sent.
            if (!f.flush())
                throw EInOutError(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
            // Answering no skips only the two updates: the transaction is still committed and the
            // result is still true.
            if (MostraMensagem(QStringLiteral("O arquivo foi criado corretamente?"), QStringLiteral("Confirmação"), 3) == idYes) {
                // DATENV IS NULL limits the update to pending instructions; those already sent
                // keep their date.
                QStringList sql = {QStringLiteral("UPDATE ZV_IXT SET DATENV = AGORA() "),
                                   QStringLiteral(" WHERE (CODFIL, SEQTIT) IN (SELECT CODFIL, SEQUEN FROM ZV_TIT"),
                                   QStringLiteral("        WHERE CODBCO = :CODBCO AND NUMAGE = :NUMAGE AND CTACRR = :CTACRR)"),
                                   QStringLiteral("   AND DATENV IS NULL ")};
                QVariantMap par = {{QStringLiteral("CODBCO"), p.codbco}, {QStringLiteral("NUMAGE"), p.numage},
                                   {QStringLiteral("CTACRR"), p.ctacrr}};
                // An empty branch means all branches of the account.
                if (!filial.isEmpty()) {
                    sql << QStringLiteral("   AND CODFIL = :CODFIL");
                    par.insert(QStringLiteral("CODFIL"), filial);
                }
                Executa(sql, par);
                // A null PRXREM counts as 0 and becomes 1. The number belongs to the bank, so its
                // accounts share it.
                Executa({QStringLiteral("UPDATE TD_BCO SET PRXREM = COALESCE(PRXREM,0)+1 WHERE CBANCO = :CBANCO")},
                        {{QStringLiteral("CBANCO"), p.codbco}});
            }
            t.Commit();
            gravado = true;
        }
    } catch (...) {
        // The transaction scope has already been left when this handler runs, since unwinding
        // destroys it first. The error goes on to the caller after the cleanup.
        qrDim_quRegistros->Close();
        Progresso(0);
        f.close();
        throw;
    }
    qrDim_quRegistros->Close();
    Progresso(0);
    f.close();
    return gravado;
}
