#pragma once
// Rules of the mailing ("Mala Direta") that need neither a window nor a database: the
// criteria the window hands over, their checks, the selection statement (ungrouped and
// grouped), the partner subquery that the overdue-debts and returned-cheques details repeat,
// those two details, the cheque situation texts and the built-in label layout.
//
// Values typed by the user (partner codes, birthday days and months, ages, the city code)
// never enter the texts: they are named parameters (:FILPAR, :CODPAR, :NASINI, :IDADE_DE,
// ...) that go with the text. Numbers chosen from lists and dates picked in date controls
// are written by code.
#include "ZVUHistParcRegras.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TRBModelo;

// Whose birthday counts ("Aniversário:").
enum class TAniversarioMala { SoParceiro = 0, SoContato = 1, ParceiroOuCliente = 2 };
// Address the sale names for "Data da Fatura".
enum class TEnderecoFatura { Cobranca = 0, Entrega = 1, Fatura = 2 };

struct TCriteriosMalaDireta {
    bool parceiro = false;
    QString filParceiro, codParceiro;          // code as typed (padded to 6 here)
    bool pessoa = false;
    int tipoPessoa = 0;                        // 0 to 5
    bool sexo = false;
    int codSexo = 0;                           // 1, 2
    bool estadoCivil = false;
    int estCiv = 0;                            // 0 to 6
    bool vinculado = false;
    QString filVinculo, codVinculo;
    bool fidelizacao = false;
    int codFidelidade = 0;
    bool aniversario = false;
    TAniversarioMala quem = TAniversarioMala::ParceiroOuCliente;
    bool nascimento = false;
    QString diaInicio, mesInicio, diaFim, mesFim;  // as typed
    bool idade = false;
    QString idadeDe, idadeAte;                 // as typed
    int ordem = 0;                             // 0 "Nome", 1 "Código", other: none
    QString papeis;                            // role letters ticked, in the list's order ("MF")
    bool usuario = false;
    bool clienteComum = false;
    bool cidade = false;
    QString codCidade;                         // CODIGO of ZV_MUN
    bool regiao = false;
    int codRegiao = 0;
    bool soCobranca = false, soCorrespondencia = false, soNotaFiscal = false;
    bool agrupado = false;                     // "Imprimir único end. de correspondência p/ pessoa"
    bool categoria[3] = {false, false, false};
    int codCategoria[3] = {0, 0, 0};
    bool tipoCC = false;
    int codTipoCC = 0;
    bool dataFatura = false;
    QDate dataFat;
    TEnderecoFatura enderecoFatura = TEnderecoFatura::Cobranca;
    bool excetoCC = false;
    bool atualizacao = false;
    QDate atualizacaoDe, atualizacaoAte;
    bool filialCadastro = false;
    QString codFilialCadastro;
    bool periodo = false;
    QDate periodoDe, periodoAte;               // either may be null
};

// The role letters in the order the list is built (M, T, A, R, I, O, N, X, C, F).
const QString& LetrasPapeisMala();
// "('M','F')" for "MF"; empty text for no letter.
QString ListaPapeisMala(const QString& letras);

// A day and month as typed: a number from 1 to 31 (days) or 1 to 12 (months). False for an
// empty text, a text that is not a number, or a number out of range.
bool DiaValidoMala(const QString& texto);
bool MesValidoMala(const QString& texto);
// An age as typed: a whole number from 0 to 150.
bool IdadeValidaMala(const QString& texto);

// The selection: ungrouped, or grouped when criterios.agrupado. colunasTpCli: the column
// names of TP_CLI in the table's order (FILCLI and CODCLI included, any case).
TSqlHistorico MontaSqlMalaDireta(const TCriteriosMalaDireta& criterios, const QStringList& colunasTpCli);
// The subquery of the selected partners' keys (FILCLI, CODCLI), with its parameters.
TSqlHistorico MontaSubconsultaParceiros(const TCriteriosMalaDireta& criterios);
// The overdue debts and the returned cheques of the selected partners.
TSqlHistorico MontaSqlFaturasAbertas(const TCriteriosMalaDireta& criterios);
TSqlHistorico MontaSqlChequesDevolvidos(const TCriteriosMalaDireta& criterios);

// The built-in label layout: A4, two columns of 24 labels a page, four lines each.
TRBModelo ModeloEtiquetasPadrao();
