#pragma once
// The criteria of one title search (TCobreBemFiltro), built from the search panel's values by
// MontaFiltro, and the SQL of the title list and of its key query built from them. Typed
// values reach the SQL as bound parameters (the map handed back with the text).
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One date pair of the panel: its check box and the dates given (null when empty).
struct TPeriodoPainel {
    bool marcado = false;
    QDate de, ate;
};

// The values of the search panel as the user left them.
struct TPainelTitulos {
    bool ckFilialDoc = false, ckEcf = false, ckSerie = false, ckNumero = false, ckParcela = false;
    QString filialDoc, ecf, serie, numero, parcela;
    bool ckCliente = false;
    QString cliFilial, cliCodigo;
    bool ckPortador = false, ckBanco = false, ckAgencia = false, ckConta = false, ckCarteira = false, ckEspecie = false;
    QString portador, banco, agencia, conta, carteira, especie;
    bool aberto = true, pago = true, inconsistente = true, cancelado = true, protestado = true;
    TPeriodoPainel venda, vencimento, pagamento, solicitacao, envio, retorno;
    bool retornoProblemas = false, retornoRejeicoes = false, nuncaEnviado = false, envioPendente = false;
};

class TCobreBemFiltro {
public:
    struct TCriterio {
        QString valor;
        bool dado = false;
    };
    // A date pair: which of its forms was given.
    struct TCriterioData {
        QDate de, ate;
        bool ambas = false, primeira = false, segunda = false, nenhuma = false;
        bool Algum() const { return ambas || primeira || segunda || nenhuma; }
    };

    void SetFilialDoc(const QString& v) { Define(FilialDoc, v); }
    void SetEcf(const QString& v) { Define(Ecf, v); }
    void SetSerie(const QString& v) { Define(Serie, v); }
    void SetNumero(const QString& v) { Define(Numero, v); }
    // Right-aligned with blanks to 2.
    void SetParcela(const QString& v);
    void SetCliente(const QString& filial, const QString& codigo);
    void SetPortador(const QString& v) { Define(Portador, v); }
    void SetBanco(const QString& v) { Define(Banco, v); }
    void SetAgencia(const QString& v) { Define(Agencia, v); }
    void SetConta(const QString& v) { Define(Conta, v); }
    void SetCarteira(const QString& v) { Define(Carteira, v); }
    void SetEspecie(const QString& v) { Define(Especie, v); }
    // "Nunca enviado" and "Envio pendente" exclude each other: setting one clears the other.
    void SetNuncaEnviado(bool v);
    void SetEnvioPendente(bool v);

    TCriterio FilialDoc, Ecf, Serie, Numero, Parcela, CliFilial, CliCodigo, Portador, Banco, Agencia, Conta, Carteira, Especie;
    // The checked states, quoted and comma separated (empty: none checked).
    QString Estados;
    TCriterioData Venda, Vencimento, Pagamento, Solicitacao, Envio, Retorno;
    bool RetornoProblemas = false, RetornoRejeicoes = false, NuncaEnviado = false, EnvioPendente = false;

private:
    static void Define(TCriterio& c, const QString& v)
    {
        c.valor = v;
        c.dado = true;
    }
};

// The pairs of the panel in the order of their messages (and of `focoData`).
enum TParDatas : int { pdVenda, pdVencimento, pdPagamento, pdSolicitacao, pdEnvio, pdRetorno, pdNenhum = -1 };

// Builds the criteria from the panel. The date-order messages (each preceded by CR LF; empty
// when none) and, in `focoData`, the last pair whose first date lies after the second.
QString MontaFiltro(const TPainelTitulos& painel, TCobreBemFiltro& filtro, TParDatas& focoData);

// The conditions of the criteria (each line starting with "   AND "), their parameters in `par`.
QStringList CondicoesTitulos(const TCobreBemFiltro& f, QVariantMap& par);
// The columns of the title lists (from "SELECT" to OPEREC, without a trailing comma): the
// maintenance forms of VALIDA and DOCCLI, or with `remessa` the remittance forms.
QStringList ColunasListaTitulos(bool remessa);
// Their joins: sale VEN, instalment REC, customer CLI (and its linked partner VIN when
// `vinculado`), title TIT, bank account CTB and bank BCO.
QStringList JuncoesListaTitulos(bool vinculado);
// The title list of the maintenance window and its key query (TIT.CODFIL, TIT.SEQUEN).
QStringList SqlListaTitulos(const TCobreBemFiltro& f, QVariantMap& par);
QStringList SqlChavesTitulos(const TCobreBemFiltro& f, QVariantMap& par);
