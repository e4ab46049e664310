#include "ZVUServicosLogin.h"
#include "ZVUTransacao.h"
#include "ZVUFNGER.h"
#include "ZVURegistroAcesso.h"
#include "ZVUSenhas.h"
#include "ZVUSessao.h"
#include "ZVUDataSet.h"
#include "ZVUServidor.h"
#include "ZVUUsuarios.h"
#include "ZVUVerificaBanco.h"
#include "ZVUUsuariosBanco.h"

TServicosLogin& ServicosLogin()
{
    static TServicosLogin s = [] {
        TServicosLogin x;
        x.RegistraAcesso = [](TZConnection* c) {
            RegistraAcesso(ObtemUsuarioWindows(), ObtemNomeComputador(), ObtemTextoVersao(), NomeSistema, c, 5, true, QLatin1Char('T'));
        };
        x.VerificaManutencao = [] { return VerificaManutencao(); };
        x.VerificaSenhaExpirada = [](const QString& a) { return VerificaSenhaExpirada(a); };
        x.ValidaRegrasSenha = [](const QString& a, const QString& s, const QString& c) { return ValidaRegrasSenha(a, s, c); };
        x.AlteraSenhaSistema = [](const QString& a, const QString& s) { return AlteraSenhaSistema(a, s); };
        x.CalculaSenhaLegada = [](const QString& f, const QString& c, int p, const QString& s) { return CalculaSenhaLegada(f, c, p, s); };
        x.MontaSqlUsuarioDBA = [](const QString& u) { return MontaSqlUsuarioDBA(u); };
        x.VerificaLoginDuplicado = [](const QString& u) { return VerificaLoginDuplicado(u); };
        x.VerificaVersaoBanco = [] { return VerificaVersaoBanco(); };
        x.VerificaObjetosInvalidos = [](bool dono) { return VerificaObjetosInvalidos(dono); };
        x.VerificaEstatisticasBanco = [](bool mostra) { VerificaEstatisticasBanco(mostra); };
        x.ObtemDonoEsquema = [] {
            QString dono;
            ObtemDonoEsquema(true, dono);
            return dono;
        };
        return x;
    }();
    return s;
}

void RegistraAcessoEmTransacao(TZConnection* conexao)
{
    TTransacaoEscopo transacao(conexao);
    if (ServicosLogin().RegistraAcesso)
        ServicosLogin().RegistraAcesso(conexao);
    transacao.Commit();
}
