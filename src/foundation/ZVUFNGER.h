#pragma once
// General helper functions every subsystem calls: texts, numbers, dates, Brazilian
// document checks, display formats, paths and logs, release texts, amounts and dates in
// words. Free functions without state. Paths use "/" as the folder delimiter and always
// end with one where a folder is returned.
#include "ZVUCurrency.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QObject;
class TZField;
class TZConnection;

// ---- texts
// The program's single-byte code page (Windows-1252) both ways: characters it lacks
// become "?".
QByteArray TextoParaCp1252(const QString& texto);
QString Cp1252ParaTexto(const QByteArray& bytes);
QString PreencheEsquerda(const QString& texto, QChar preenchimento, int tamanho);
QString PreencheDireita(const QString& texto, QChar preenchimento, int tamanho);
QString PreencheZeros(qint64 numero, int tamanho);
QString RemoveZerosEsquerda(const QString& texto);
QString ExtraiAlfanumericos(const QString& texto);
QString RemoveAcentos(const QString& texto);
QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo, bool ignoraCaixa);
bool ContemSoDigitos(const QString& texto);
QString RemoveMascara(const QString& texto, const QString& mascara);
int LocalizaTexto(const QString& texto, const QString& sub);
int LocalizaTextoDesde(const QString& texto, const QString& sub, int inicio);
int LocalizaOcorrencia(const QString& texto, const QString& sub, int inicio, int ocorrencia);
QString RemoveComentariosSql(const QString& sql);

// ---- similarity
double CalculaSimilaridade(const QString& texto1, const QString& texto2, bool ignoraCaixa, bool ignoraAcentos);
int DistanciaEdicao(const QString& texto1, const QString& texto2);
int MenorDeTres(int a, int b, int c);

// ---- numbers and choices
// Int(value) + Int(Frac(value) * 10^decimals) / 10^decimals, toward zero; a decimal as
// written keeps its places (1.2 to 2 places is 1.2, 2.349 is 2.34).
double TruncaDecimais(double valor, int decimais);
// Int(value) + Round((Frac(value) + 1E-11) * 10^decimals) / 10^decimals, Round to even:
// 2.345 to 2 places is 2.35, -2.345 is -2.34, 2.5 to 0 places is 3.
double ArredondaValor(double valor, int decimais);
// The same rule on an exact amount: a half rounds up (toward plus infinity), other
// fractions to the nearest; 4 or more places leave the amount as it is.
Currency ArredondaValor(Currency valor, int decimais);
int TextoParaInteiroPadrao(const QString& texto, int padrao);
int TextoParaInteiro(const QString& texto);
qint64 TextoParaInt64(const QString& texto);
double MaiorValor(double a, double b);
inline int EscolheInteiro(bool condicao, int a, int b) { return condicao ? a : b; }
inline QString EscolheTexto(bool condicao, const QString& a, const QString& b) { return condicao ? a : b; }
inline double EscolheReal(bool condicao, double a, double b) { return condicao ? a : b; }
inline QVariant EscolheVariant(bool condicao, const QVariant& a, const QVariant& b) { return condicao ? a : b; }
inline int CondicaoInteiro(bool condicao, int a, int b) { return condicao ? a : b; }
inline QString CondicaoTexto(bool condicao, const QString& a, const QString& b) { return condicao ? a : b; }
inline QVariant CondicaoVariant(bool condicao, const QVariant& a, const QVariant& b) { return condicao ? a : b; }

// ---- numeric display of dataset fields
// "##,###,#0.#0" and the like (see ConfiguraCampoNumerico); empty when digitos is 0.
QString MontaFormatoNumerico(int digitos, int decimais, bool secaoNegativa, int maximoDecimais);
void ConfiguraCampoNumerico(TZField* campo, int digitos, int decimais, bool secaoNegativa, int maximoDecimais);

// ---- dates
int ObtemDia(const QDateTime& data);
int ObtemMes(const QDateTime& data);
int ObtemAno(const QDateTime& data);
// "yyyy-mm-dd[ hh:nn:ss]"; an empty text gives an invalid (null) date-time.
QDateTime TextoParaDataHora(const QString& texto);
QString MontaPeriodoSql(const QString& coluna, const QDate& inicio, const QDate& fim);

// ---- Brazilian documents
int SomaPesosCpf(const QString& digitos, int quantidade, int primeiroPeso);
int SomaPesosCnpj(const QString& digitos, int quantidade, int primeiroPeso);
QString ValidaCpf(const QString& cpf);   // empty, or "CPF inválido! Aceitar com erro?"
QString ValidaCnpj(const QString& cnpj); // empty, or "CNPJ inválido! Aceitar com erro?"
bool ValidaPlaca(const QString& placa);

// ---- paths, files and the machine
QString IncluiBarraFinal(const QString& caminho);
QString IncluiBarraDiretorio(const QString& caminho);
QString ObtemPastaPrograma();
QString MontaCaminhoPrograma(const QString& sub);
QString MontaCaminhoData(const QString& pasta);
QString ObtemPastaLog(const QString& sub);
QString ObtemNomeArquivoLog();
void GravaLogDiario(const QString& texto, bool grava = true);
// Appends the text to the file (created when missing) as single-byte text with CR LF line
// ends; false with the reason in `erro` when the file cannot be opened or written.
bool AnexaArquivoTexto(const QString& arquivo, const QString& texto, QString* erro);
// This OS user's own folder inside the system's temporary folder ("tarvix-<uid>/", made
// 0700), with a final slash: the local INI, the error log and the work files live there.
QString ObtemPastaTemporaria();
QString ObtemArquivoIni();
bool ValidaNomeArquivo(const QString& caminho, bool mostraErro);
bool CriaDiretorios(const QString& caminho);
bool PreparaDiretorioBde();
QString ObtemPastaRelatorios();
QString ObtemCaminhoRelatorio(const QString& entrada, const QString& caminhoExplicito);
QObject* LocalizaComponenteAplicacao(const QString& nome);
QString ObtemNomeComputador();
QString ObtemNomeMaquina();
QString ObtemUsuarioWindows();
bool AbreDocumento(const QString& caminho);

// ---- release texts (ObtemRelease and ObtemTextoBuild are in ZVUSessao.h)
QString ObtemTextoRelease(bool semPrefixo = false);
int ObtemReleaseBase();
QString ObtemTextoReleaseBase();

// ---- amounts and dates in words
struct TNomesMoeda {
    QString singularInteiro; // real
    QString pluralInteiro;   // reais
    QString singularDecimal; // centavo
    QString pluralDecimal;   // centavos
};
QString FormataNumeroExtenso(const QString& digitos, bool masculino = true);
// Currency names read from ZV_CFG of the session connection when comMoeda.
QString FormataValorExtenso(const QString& valor, bool comMoeda = true, bool masculino = true);
QString FormataValorExtenso(const QString& valor, const TNomesMoeda& nomes, bool masculino = true);
TNomesMoeda LeNomesMoeda(TZConnection* conexao);
QString FormataDataExtenso(const QDate& data);
