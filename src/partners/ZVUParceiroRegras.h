#pragma once
// Rules of the partner register that need no window and no database: the stored form of a
// partner code, the main-address key text, the person type a document suggests, the
// spouse's sex, the name splitting of the single full-name mode, the state-registration
// messages and the texts of the permission gates.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Person types (FLGTIP) and marital states (ESTCIV).
enum : int { ptFisica = 0, ptJuridica = 1, ptEntidade = 2, ptEspecial = 3, ptME = 4, ptFilial = 5 };
enum : int { ecIndefinido = 0, ecSolteiro = 1, ecCasado = 2, ecViuvo = 3, ecDivorciado = 4, ecUniaoEstavel = 5,
             ecSeparado = 6 };

// The typed code trimmed and right-aligned with blanks to 6 characters (a longer code as
// typed); empty stays empty.
QString CodigoParceiroArmazenado(const QString& digitado);
// The 19-character key text of an address: branch zero-padded to 3, partner code
// blank-padded to 6, address branch zero-padded to 3, number blank-padded to 5.
QString MontaCodEndereco(const QString& filcli, const QString& codcli, const QString& filend, const QString& numend);
// The person type a new partner starts with for the document typed: 0 for 11 characters,
// 1 for 14, else the type given.
int TipoPessoaPorDocumento(const QString& documento, int tipoAtual);
// SEXCON of a married natural person: 2 when CODSEX is 1, else 1.
int SexoConjuge(int codsex);
// The spouse-code group of the identification tab: marital status 2, or 5 for a natural
// person.
bool GrupoCodigoConjugeVisivel(const QString& estadoCivil, const QString& tipoPessoa);

// Splits a full name at the separator. parteSobrenome: the surname part (the last word,
// or the last two when the last is a generational suffix such as FILHO or JUNIOR and at
// least three words come before it counting the empty end); otherwise the first-name part
// (the words before). limpaPalavraUnica: a single word gives an empty text.
QString SeparaNomeSobreNome(const QString& nome, QChar separador, bool parteSobrenome, bool limpaPalavraUnica);
// The single full-name mode: the name and surname joined in NOMCLI ...
void UneNomeSobrenome(QString& nomcli, QString& ultnom);
// ... and split back: when the full name has a surname part, NOMCLI takes the first names
// and ULTNOM the surname, otherwise NOMCLI keeps the whole name and ULTNOM is empty.
void SeparaNomeCompleto(const QString& completo, QString& nomcli, QString& ultnom);

// The message of a state-registration check result: 0 and 99 none; 1 to 7 and 10 their
// texts; any other code none. For a failed check without a state, "CEP não informado.";
// none at all for the registration "ISENTO".
QString MensagemResultadoInscricao(int codigo, const QString& inscricao, const QString& estado);

// Permission gates: the lines of the permissions held among those listed, each followed
// by a line feed and a carriage return.
QString ListaPermissoesUsuario(const QList<QPair<int, QString>>& permissoes, const std::function<bool(int)>& tem);
// "Usuário com as seguintes permissões: " + LF CR + list + ending, or the plain text when
// the list is empty.
QString MensagemPermissoesLista(const QString& lista, const QString& final, const QString& semLista);

// Addresses. The text of an address in the main-address list: type description, ":  ",
// street, separator, number, " - ", municipality.
QString MontaEnderecoCompleto(const QString& desend, const QString& endere, const QString& numero,
                              const QString& nomcid, const QString& separador = QStringLiteral(","));
// The line of an address in the current-account list: the type's description, followed by
// " --> Desativado" for an inactive address (SIGNAT below 0).
QString DescricaoEnderecoLimite(const QString& desend, bool inativo);
// A CEP answered as an integer: its digits left-padded with zeros to 8, split into the
// first 5 (CODCEP) and the last 3 (CODLOG).
void SeparaCepNumerico(qint64 cep, QString& codcep, QString& codlog);

// Delivery-hours grid: 96 quarter-hour rows (row r covers the minutes (r - 1) * 15 to
// r * 15). The rows a window from horini to horfim (minutes from midnight) marks: from the
// quarter hour holding horini to the one holding horfim, ending with the quarter hour that
// ends at horfim when horfim is a multiple of 15. Rows outside 1..96 are cut off; an empty
// range has ultima < primeira.
struct TLinhasJanela {
    int primeira = 0;
    int ultima = -1;
};
TLinhasJanela LinhasJanelaEntrega(int horini, int horfim);
// The label of a quarter-hour row: "8:00 - 8:15".
QString RotuloQuartoHora(int linha);

// The partner save's check lists. Every line is the pair line feed, carriage return
// followed by its text, so a list starts with the pair.
QString LinhaLista(const QString& texto);
// A configurable field left empty: flag 'T' adds "Preencha <texto> do Parceiro." to the
// errors, 'D' adds "O campo <texto> não foi preenchido." to the desirable fields; any other
// flag adds nothing.
void RegistraCampoFaltante(const QString& flag, const QString& texto, QString& erros, QString& desejaveis);
// The question asked about a partner's identification (empty when it is valid): a foreign
// partner's number of 1 to 4 or more than 20 characters; otherwise, for a partner without a
// head partner, a CPF (person-type index 0, 11 characters) or a CNPJ (index 1 or more, 14
// characters) by its check digits and any other length as invalid. A linked partner is
// never asked.
QString PerguntaIdentificacao(const QString& documento, bool estrangeiro, int indiceTipo, bool vinculado);
// The same check for the document of an address (Brazilian addresses only).
QString PerguntaDocumentoEndereco(const QString& documento, int indiceTipo);
// True when the text holds digits and they all are zeros (other characters are ignored).
bool DocumentoSoZeros(const QString& documento);
// A credit-protection time counter in months.
inline int MesesSpc(int anos, int meses) { return anos * 12 + meses; }
// A table whose foreign key points to the partner roles (ZV_REL): its columns for the
// branch, the code and the role letter of the partner.
struct TReferenciaPapel {
    QString tabela, filial, codigo, tipo;
};
// The role letters in the order of the role boxes, and their captions.
extern const char* const LetrasPapeis;
QString LegendaPapel(int indice);
