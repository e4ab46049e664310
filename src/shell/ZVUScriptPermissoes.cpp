#include "ZVUScriptPermissoes.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUUsuariosBanco.h"
#include "ZVUZelvarException.h"

namespace {
enum TCondicaoEspecial { kTodos = -1, kUsaZQB = -2, kUsaZQC = -3 };
enum TTipoConcessao { kPapel, kTabela, kColuna };

struct TLinhaConcessao {
    struct {
        int permissao;   // number held, or one of the special conditions
        int excetoCom;   // the line is left out when this permission is held (0: none)
    } condicao;
    struct {
        TTipoConcessao tipo;
        const char* texto; // role, beginning of the table grant, or the table of the column grant
    } concessao;
};

// The grants of a user in script order. Permission 181 stands where the stock-query role
// was placed (right after permission 38).
const TLinhaConcessao kConcessoes[] = {
    {{kTodos, 0}, {kPapel, "ZELVAR_BASICO"}},
    {{1, 0}, {kPapel, "ZELVAR_CADASTRA_PARCEIRO"}},
    {{2, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_REL TO"}},
    {{3, 0}, {kPapel, "ZELVAR_CADASTRA_PRODUTO"}},
    {{4, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_USU TO"}},
    {{4, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_PAPXUSU TO"}},
    {{5, 0}, {kPapel, "ZELVAR_PLANOS"}},
    {{7, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_CAM TO"}},
    {{14, 0}, {kPapel, "ZELVAR_USUARIO_ARECEBER"}},
    {{17, 0}, {kPapel, "ZELVAR_USUARIO_ARECEBER"}},
    {{18, 0}, {kPapel, "ZELVAR_USUARIO_ARECEBER"}},
    {{19, 0}, {kPapel, "ZELVAR_TITULOS_REGISTRO"}},
    {{20, 0}, {kTabela, "GRANT SELECT, UPDATE ON ZV_PTR TO"}},
    {{21, 0}, {kPapel, "ZELVAR_USUARIO_ARECEBER"}},
    {{22, 0}, {kColuna, "ZV_PTR"}},
    {{27, 0}, {kPapel, "ZELVAR_DEPOSITA_CHEQUES"}},
    {{29, 0}, {kPapel, "ZELVAR_USUARIO_PREVENDA"}},
    {{30, 0}, {kPapel, "ZELVAR_CANCELAR_NOTA"}},
    {{31, 0}, {kPapel, "ZELVAR_LIBERA_CREDITO"}},
    {{35, 0}, {kPapel, "ZELVAR_CADASTRA_COMPRAS"}},
    {{36, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
    {{38, 0}, {kPapel, "ZELVAR_CONSULTA_VENDAS"}},
    {{181, 0}, {kPapel, "ZELVAR_CONSULTA_ESTOQUE"}},
    {{41, 0}, {kPapel, "ZELVAR_GERA_CARTAS"}},
    {{42, 0}, {kPapel, "ZELVAR_USUARIO_CONFIG"}},
    {{46, 0}, {kPapel, "ZELVAR_METAS_VENDAS"}},
    {{47, 0}, {kPapel, "ZELVAR_CADASTRA_COMPRAS"}},
    {{48, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
    {{49, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
    {{50, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
    {{51, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
    {{52, 0}, {kPapel, "ZELVAR_CONTRATOS"}},
    {{63, 0}, {kPapel, "ZELVAR_REGISTRO"}},
    {{66, 0}, {kPapel, "ZELVAR_UTILITARIOS"}},
    {{67, 0}, {kPapel, "ZELVAR_ATENDIMENTO"}},
    {{68, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{70, 0}, {kPapel, "ZELVAR_PRECOS"}},
    {{72, 0}, {kPapel, "ZELVAR_DIGITAR_PEDIDOS"}},
    {{73, 72}, {kPapel, "ZELVAR_DIGITAR_PEDIDOS"}},
    {{74, 0}, {kPapel, "ZELVAR_SERVIDOR_CAIXA"}},
    {{86, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{87, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{88, 0}, {kPapel, "ZELVAR_MRDC"}},
    {{89, 0}, {kPapel, "ZELVAR_METADADOS"}},
    {{kUsaZQB, 0}, {kPapel, "ZELVAR_QUORVEX"}},
    {{kUsaZQC, 0}, {kPapel, "ZELVAR_QUORVEX_CONFIG"}},
    {{94, 0}, {kPapel, "ZELVAR_ENVIA_ROMANEIO_DOC"}},
    {{95, 0}, {kPapel, "ZELVAR_RECEBE_ROMANEIO_DOC"}},
    {{97, 0}, {kPapel, "ZELVAR_FATURAR_CC"}},
    {{98, 0}, {kPapel, "ZELVAR_CONCILIA_DOCUMENTOS"}},
    {{101, 0}, {kPapel, "ZELVAR_ESCRITURACAO_BANCARIA"}},
    {{102, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_ECT TO"}},
    {{kTodos, 0}, {kTabela, "GRANT INSERT, UPDATE, DELETE ON ZV_CTAXDCUS TO"}},
    {{103, 0}, {kPapel, "ZELVAR_BALANCETE"}},
    {{104, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE ON ZV_FIN TO"}},
    {{107, 0}, {kPapel, "ZELVAR_PLANO_ORCAMENTARIO"}},
    {{108, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE ON ZV_CTB TO"}},
    {{111, 0}, {kPapel, "ZELVAR_TITULOS_A_PAGAR"}},
    {{113, 0}, {kPapel, "ZELVAR_ATENDIMENTO_ADM"}},
    {{114, 0}, {kPapel, "ZELVAR_INTERNET"}},
    {{117, 0}, {kPapel, "ZELVAR_CEP"}},
    {{118, 0}, {kPapel, "ZELVAR_SCRIPT_CF_BASICO"}},
    {{119, 0}, {kPapel, "ZELVAR_SCRIPT_CF_CANCELA"}},
    {{120, 0}, {kPapel, "ZELVAR_SCRIPT_CF_EXECUTA"}},
    {{121, 0}, {kPapel, "ZELVAR_SCRIPT_CF_EDITA"}},
    {{122, 0}, {kPapel, "ZELVAR_SCRIPT_CF_ARQUIVA"}},
    {{126, 0}, {kPapel, "ZELVAR_TAREFAS"}},
    {{127, 0}, {kPapel, "ZELVAR_SUPORTE"}},
    {{129, 0}, {kPapel, "ZELVAR_AGENDA"}},
    {{130, 0}, {kPapel, "ZELVAR_CRM"}},
    {{131, 0}, {kPapel, "ZELVAR_CORREIO"}},
    {{136, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{140, 0}, {kPapel, "ZELVAR_PHOTO"}},
    {{141, 0}, {kPapel, "ZELVAR_USUARIO_ARECEBER"}},
    {{142, 0}, {kPapel, "ZELVAR_CREDIT_SCORE"}},
    {{145, 0}, {kPapel, "ZELVAR_DIGITAR_PEDIDOS"}},
    {{152, 0}, {kPapel, "ZELVAR_PARCEIRO_ESPECIAL"}},
    {{161, 0}, {kPapel, "ZELVAR_GERA_COBRANCA"}},
    {{162, 0}, {kPapel, "ZELVAR_REGISTRA_AR"}},
    {{174, 0}, {kPapel, "ZELVAR_FUTURA"}},
    {{175, 0}, {kPapel, "ZELVAR_CARACTERIZACAO"}},
    {{189, 0}, {kPapel, "ZELVAR_FINANCEIRO"}},
    {{191, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_ENP TO"}},
    {{192, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_DESXCLI TO"}},
    {{195, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_VEN TO"}},
    {{195, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_IVE TO"}},
    {{196, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_CCC TO"}},
    {{197, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_CCC TO"}},
    {{198, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_BONXCLI TO"}},
    {{199, 0}, {kPapel, "ZELVAR_CONCILIACAO_BANCARIA"}},
    {{200, 0}, {kPapel, "ZELVAR_RAZAO_AUXILIAR"}},
    {{202, 0}, {kPapel, "ZELVAR_INTEGRACAO_ZELVAR"}},
    {{203, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{206, 0}, {kPapel, "ZELVAR_COMBUSTIVEIS"}},
    {{211, 0}, {kPapel, "ZELVAR_SCRIPT_CF_BASICO"}},
    {{220, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_EQP TO"}},
    {{221, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE, DELETE ON ZV_TEQ TO"}},
    {{225, 0}, {kPapel, "ZELVAR_FINANCEIRO"}},
    {{226, 0}, {kPapel, "ZELVAR_MICRO_TERMINAL"}},
    {{228, 0}, {kPapel, "ZELVAR_UTILITARIOS"}},
    {{230, 0}, {kPapel, "ZELVAR_CANCELAR_NOTA"}},
    {{231, 0}, {kPapel, "ZELVAR_CANCELAR_NOTA"}},
    {{236, 0}, {kPapel, "ZELVAR_PAPEIS"}},
    {{247, 0}, {kPapel, "ZELVAR_CONCILIA_DOCUMENTOS"}},
    {{248, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{249, 0}, {kTabela, "GRANT SELECT ON TL_VEN TO"}},
    {{250, 0}, {kTabela, "GRANT UPDATE ON ZV_IVE TO"}},
    {{253, 0}, {kPapel, "ZELVAR_ENTREGAS"}},
    {{254, 0}, {kPapel, "ZELVAR_CONSULTA_ESTOQUE"}},
    {{263, 0}, {kPapel, "ZELVAR_CADASTRA_COMPRAS"}},
    {{272, 0}, {kPapel, "ZELVAR_TITULOS_REGISTRO"}},
    {{272, 0}, {kPapel, "ZELVAR_TITULOS_A_PAGAR"}},
    {{281, 0}, {kPapel, "ZELVAR_CADASTRA_PARCEIRO"}},
    {{282, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{284, 0}, {kPapel, "ZELVAR_CADASTRA_PARCEIRO"}},
    {{286, 0}, {kPapel, "ZELVAR_CADASTRA_PARCEIRO"}},
    {{287, 0}, {kPapel, "ZELVAR_CONTRATOS"}},
    {{288, 0}, {kPapel, "ZELVAR_CADASTRA_PRODUTO"}},
    {{289, 0}, {kPapel, "ZELVAR_PRECOS"}},
    {{290, 0}, {kPapel, "ZELVAR_CADASTRA_PRODUTO"}},
    {{291, 0}, {kPapel, "ZELVAR_PLANO_ORCAMENTARIO"}},
    {{292, 0}, {kPapel, "ZELVAR_PLANOS"}},
    {{293, 0}, {kPapel, "ZELVAR_ATENDIMENTO_ADM"}},
    {{294, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{295, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{296, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{297, 0}, {kPapel, "ZELVAR_SINTEGRA"}},
    {{301, 0}, {kPapel, "ZELVAR_FINANCEIRO"}},
    {{302, 0}, {kPapel, "ZELVAR_UTILITARIOS"}},
    {{303, 0}, {kPapel, "ZELVAR_UTILITARIOS"}},
    {{309, 0}, {kPapel, "ZELVAR_UTILITARIOS"}},
    {{342, 0}, {kPapel, "ZELVAR_CONSULTA_ESTOQUE"}},
    {{349, 0}, {kPapel, "ZELVAR_FINANCEIRO"}},
    {{352, 0}, {kPapel, "ZELVAR_CONSULTA_VENDAS"}},
    {{370, 0}, {kPapel, "ZELVAR_CADASTRA_PARCEIRO"}},
    {{389, 0}, {kPapel, "ZELVAR_INTEGRACAO_ZELVAR"}},
    {{377, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE ON ZV_VEN TO"}},
    {{377, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE ON ZV_VDD TO"}},
    {{377, 0}, {kTabela, "GRANT SELECT, INSERT, UPDATE ON ZV_IVE TO"}},
    {{426, 0}, {kPapel, "ZELVAR_USUARIO_APAGAR"}},
};

bool Tem(const QString& permis, int numero)
{
    return numero >= 1 && numero <= permis.size() && permis[numero - 1] == QLatin1Char('S');
}
} // namespace

QStringList LinhasConcessaoUsuario(const TUsuarioScript& u)
{
    QStringList r;
    for (const TLinhaConcessao& l : kConcessoes) {
        bool vale;
        switch (l.condicao.permissao) {
        case kTodos: vale = true; break;
        case kUsaZQB: vale = u.usazqb == QLatin1String("T"); break;
        case kUsaZQC: vale = u.usazqc == QLatin1String("T"); break;
        default: vale = Tem(u.permis, l.condicao.permissao); break;
        }
        if (vale && l.condicao.excetoCom && Tem(u.permis, l.condicao.excetoCom))
            vale = false;
        if (!vale)
            continue;
        const QString texto = QString::fromLatin1(l.concessao.texto);
        switch (l.concessao.tipo) {
        case kPapel:
            r << MontaConcedePapel(texto, u.apeusu);
            break;
        case kTabela:
            r << texto + QLatin1Char(' ') + QuotaUsuarioBanco(u.apeusu) + QLatin1Char(';');
            break;
        case kColuna:
            // The login name as the server spells it (quoted on PostgreSQL, as the role lines).
            r << MontaConcedePrivilegio(texto, QStringLiteral("UPDATE"), QStringLiteral("SEQCTA,ATU_EM,SIGNAT"),
                                        QuotaUsuarioBanco(u.apeusu));
            break;
        }
    }
    return r;
}

QStringList PapeisScriptPermissoes()
{
    QStringList r;
    for (const TLinhaConcessao& l : kConcessoes)
        if (l.concessao.tipo == kPapel && !r.contains(QString::fromLatin1(l.concessao.texto)))
            r << QString::fromLatin1(l.concessao.texto);
    return r;
}

void TGeradorScriptPermissoes::DefineUsuario(const QString& filial, const QString& codigo)
{
    FilialScript = filial.trimmed();
    CodigoScript = codigo.trimmed().rightJustified(3, QLatin1Char(' '));
}

QList<TUsuarioScript> TGeradorScriptPermissoes::AbreUsuarios()
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT FILUSU, CODUSU, USAZQB, USAZQC, APEUSU,    "));
    q.SQL().Add(QStringLiteral("       PERMISSOESUSUARIO(FILUSU,CODUSU) AS PERMIS "));
    q.SQL().Add(QStringLiteral("  FROM ZV_USU"));
    q.SQL().Add(QStringLiteral(" WHERE 1 = 1"));
    if (!FilialScript.trimmed().isEmpty()) {
        // The code is compared as the register keeps it (right-aligned with blanks).
        q.SQL().Add(QStringLiteral("   AND FILUSU = :FILUSU"));
        q.SQL().Add(QStringLiteral("   AND LTRIM(CODUSU) = :CODUSU"));
        q.ParamByName(QStringLiteral("FILUSU")).SetValue(FilialScript);
        q.ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoScript.trimmed());
    }
    q.SQL().Add(QStringLiteral("   AND APEUSU <> QualDono()"));
    q.SQL().Add(QStringLiteral("   AND SIGNAT>0"));
    q.SQL().Add(QStringLiteral(" ORDER BY APEUSU"));
    q.Open();
    QList<TUsuarioScript> r;
    for (q.First(); !q.Eof(); q.Next())
        r << TUsuarioScript{q.FieldByName(QStringLiteral("FILUSU")).AsString(), q.FieldByName(QStringLiteral("CODUSU")).AsString(),
                            q.FieldByName(QStringLiteral("USAZQB")).AsString().trimmed(),
                            q.FieldByName(QStringLiteral("USAZQC")).AsString().trimmed(),
                            q.FieldByName(QStringLiteral("APEUSU")).AsString(), q.FieldByName(QStringLiteral("PERMIS")).AsString()};
    return r;
}

QStringList TGeradorScriptPermissoes::GeraScript()
{
    const QList<TUsuarioScript> usuarios = AbreUsuarios();
    QStringList script;
    if (ObtemTipoBanco() == tbOracle) {
        TZQuery f(m_conexao);
        f.SQL().Add(QStringLiteral("select 'GRANT EXECUTE ON '||object_name||' TO ZELVAR_BASICO;' as permis"));
        f.SQL().Add(QStringLiteral("  from all_objects"));
        f.SQL().Add(QStringLiteral(" where owner = qualdono()"));
        f.SQL().Add(QStringLiteral("   and object_type in ('FUNCTION','PROCEDURE')"));
        f.SQL().Add(QStringLiteral("   and object_name not in (select table_name from all_tab_privs"));
        f.SQL().Add(QStringLiteral("                            where privilege = 'EXECUTE' and grantor = qualdono()"));
        f.SQL().Add(QStringLiteral("                              and grantable <> 'NO')"));
        f.Open();
        for (f.First(); !f.Eof(); f.Next())
            script << f.FieldByName(QStringLiteral("PERMIS")).AsString();
    }
    TZQuery limpa(m_conexao);
    limpa.SQL().SetText(MontaSqlLimpaPermissoes());
    for (const TUsuarioScript& u : usuarios) {
        // The clean-up statements come from the server with the login name as it stands
        // (unquoted on Oracle): a name the quoting routine refuses stops the script here.
        QuotaUsuarioBanco(u.apeusu);
        limpa.Close();
        limpa.ParamByName(QStringLiteral("APEUSU")).SetValue(u.apeusu);
        limpa.Open();
        for (limpa.First(); !limpa.Eof(); limpa.Next())
            script << limpa.FieldByName(QStringLiteral("COMANDO")).AsString();
    }
    for (const TUsuarioScript& u : usuarios)
        script << LinhasConcessaoUsuario(u);
    QString sinonimos;
    MontaScriptSinonimos(FilialScript, CodigoScript, RemoverSinonimos, sinonimos);
    if (!sinonimos.isEmpty())
        script << sinonimos;
    return script;
}

TGeradorScriptPermissoes::TResultado TGeradorScriptPermissoes::AplicaScript(const QStringList& linhas,
                                                                            const std::function<void(int)>& progresso)
{
    TResultado r;
    int i = 0;
    while (i < linhas.size()) {
        QString comando = linhas[i].trimmed();
        // Every statement stands on one line and ends with a semicolon; a line without
        // one is passed over unless it is the last.
        while (!comando.contains(QLatin1Char(';')) && i < linhas.size() - 1) {
            ++i;
            comando = linhas[i].trimmed();
        }
        comando.chop(1);
        if (!comando.isEmpty()) {
            try {
                TZQuery q(m_conexao);
                q.ParamCheck = false;
                q.SQL().Add(comando);
                q.ExecSQL();
            } catch (const Exception& e) {
                r.erros << e.Message();
                if (PararNaFalha) {
                    r.interrompido = true;
                    r.ok = false;
                    return r;
                }
                r.ok = false;
            }
        }
        ++i;
        if (progresso)
            progresso(i);
    }
    return r;
}
