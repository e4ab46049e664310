#include "ZVUParceiroRegras.h"

#include "ZVUDataHora.h"
#include "ZVUFNGER.h"

#include <QStringList>
#include <algorithm>

QString CodigoParceiroArmazenado(const QString& digitado)
{
    const QString t = digitado.trimmed();
    if (t.isEmpty())
        return QString();
    return PreencheEsquerda(t, QLatin1Char(' '), 6);
}

QString MontaCodEndereco(const QString& filcli, const QString& codcli, const QString& filend, const QString& numend)
{
    return PreencheEsquerda(filcli, QLatin1Char('0'), 3) + PreencheEsquerda(codcli, QLatin1Char(' '), 6)
        + PreencheEsquerda(filend, QLatin1Char('0'), 3) + PreencheEsquerda(numend, QLatin1Char(' '), 5);
}

int TipoPessoaPorDocumento(const QString& documento, int tipoAtual)
{
    if (documento.size() == 11)
        return ptFisica;
    if (documento.size() == 14)
        return ptJuridica;
    return tipoAtual;
}

int SexoConjuge(int codsex) { return codsex == 1 ? 2 : 1; }

bool GrupoCodigoConjugeVisivel(const QString& estadoCivil, const QString& tipoPessoa)
{
    return estadoCivil == QLatin1String("2") || (estadoCivil == QLatin1String("5") && tipoPessoa == QLatin1String("0"));
}

QString SeparaNomeSobreNome(const QString& nome, QChar separador, bool parteSobrenome, bool limpaPalavraUnica)
{
    const QString d = QString(separador) + nome.trimmed() + QString(separador);
    // Positions (0-based) of the separators; each word keeps its leading separator and
    // the entry after the last separator is the empty end.
    QList<int> posicoes;
    for (int i = 0; i < d.size(); ++i)
        if (d.at(i) == separador)
            posicoes << i;
    QStringList palavras;
    for (int k = 0; k < posicoes.size(); ++k) {
        const int fim = k + 1 < posicoes.size() ? posicoes[k + 1] : posicoes[k];
        palavras << d.mid(posicoes[k], fim - posicoes[k]);
    }
    // Two separators in a row leave a word of one separator: dropped.
    QStringList w;
    for (const QString& p : palavras)
        if (p != QString(separador))
            w << p;
    const int k = w.size(); // the last entry is the empty end
    if (limpaPalavraUnica && k <= 2)
        return QString();
    if (k < 2)
        return QString();
    static const QStringList sufixos{QStringLiteral("FILHO"),    QStringLiteral("FILHA"),    QStringLiteral("NETO"),
                                     QStringLiteral("NETA"),     QStringLiteral("SOBRINHO"), QStringLiteral("SOBRINHA"),
                                     QStringLiteral("JUNIOR"),   QStringLiteral("JÚNIOR"),   QStringLiteral("JR."),
                                     QStringLiteral("JR")};
    const QString ultima = w[k - 2].trimmed();
    const bool sufixo = sufixos.contains(ultima.toUpper());
    const auto junta = [&w](int ate) {
        QString r;
        for (int i = 0; i < ate; ++i)
            r += QLatin1Char(' ') + w[i].trimmed();
        return r.trimmed();
    };
    if (parteSobrenome) {
        if (!sufixo)
            return ultima;
        return k >= 4 ? w[k - 3].trimmed() + QLatin1Char(' ') + ultima : QString();
    }
    if (!sufixo)
        return junta(k - 2);
    return k >= 4 ? junta(k - 3) : QString();
}

void UneNomeSobrenome(QString& nomcli, QString& ultnom)
{
    nomcli = nomcli + QLatin1Char(' ') + ultnom;
    ultnom.clear();
}

void SeparaNomeCompleto(const QString& completo, QString& nomcli, QString& ultnom)
{
    nomcli.clear();
    ultnom.clear();
    if (!SeparaNomeSobreNome(completo, QLatin1Char(' '), true, true).isEmpty()) {
        ultnom = SeparaNomeSobreNome(completo, QLatin1Char(' '), true, false).trimmed();
        nomcli = SeparaNomeSobreNome(completo, QLatin1Char(' '), false, false).trimmed();
    } else {
        nomcli = completo;
    }
}

QString MensagemResultadoInscricao(int codigo, const QString& inscricao, const QString& estado)
{
    QString m;
    switch (codigo) {
    case 1: m = QStringLiteral("Resultado inválido."); break;
    case 2: m = QStringLiteral("Tipo de documento desconhecido."); break;
    case 3: m = QStringLiteral("Sem número do documento."); break;
    case 4: m = QStringLiteral("Caracteres inválidos."); break;
    case 5: m = QStringLiteral("Número de dígitos inválidos."); break;
    case 6: m = QStringLiteral("UF desconhecida."); break;
    case 7: m = QStringLiteral("Município desconhecido."); break;
    case 10: m = QStringLiteral("Erro de certex.dll desconhecido."); break;
    default: break;
    }
    if (codigo != 0 && codigo != 99 && estado.trimmed().isEmpty())
        m = QStringLiteral("CEP não informado.");
    if (inscricao == QLatin1String("ISENTO"))
        m.clear();
    return m;
}

QString ListaPermissoesUsuario(const QList<QPair<int, QString>>& permissoes, const std::function<bool(int)>& tem)
{
    QString lista;
    for (const auto& [numero, texto] : permissoes)
        if (tem(numero))
            lista += texto + QStringLiteral("\n\r");
    return lista;
}

QString MensagemPermissoesLista(const QString& lista, const QString& final, const QString& semLista)
{
    if (lista.isEmpty())
        return semLista;
    return QStringLiteral("Usuário com as seguintes permissões: \n\r") + lista + final;
}

QString MontaEnderecoCompleto(const QString& desend, const QString& endere, const QString& numero,
                              const QString& nomcid, const QString& separador)
{
    return desend + QStringLiteral(":  ") + endere + separador + numero + QStringLiteral(" - ") + nomcid;
}

QString DescricaoEnderecoLimite(const QString& desend, bool inativo)
{
    return inativo ? desend + QStringLiteral(" --> Desativado") : desend;
}

void SeparaCepNumerico(qint64 cep, QString& codcep, QString& codlog)
{
    const QString texto = QString::number(cep).rightJustified(8, QLatin1Char('0'));
    codcep = texto.left(5);
    codlog = texto.mid(5, 3);
}

TLinhasJanela LinhasJanelaEntrega(int horini, int horfim)
{
    TLinhasJanela l;
    l.primeira = horini / 15 + 1;
    l.ultima = horfim / 15;
    if (horfim % 15 != 0)
        ++l.ultima;
    l.primeira = std::max(l.primeira, 1);
    l.ultima = std::min(l.ultima, 96);
    return l;
}

QString RotuloQuartoHora(int linha)
{
    const int inicio = (linha - 1) * 15;
    return NormalizaHora(MinutosParaHora(inicio)) + QStringLiteral(" - ") + NormalizaHora(MinutosParaHora(inicio + 15));
}

QString LinhaLista(const QString& texto) { return QStringLiteral("\n\r") + texto; }

void RegistraCampoFaltante(const QString& flag, const QString& texto, QString& erros, QString& desejaveis)
{
    if (flag == QLatin1String("T"))
        erros += LinhaLista(QStringLiteral("Preencha ") + texto + QStringLiteral(" do Parceiro."));
    else if (flag == QLatin1String("D"))
        desejaveis += LinhaLista(QStringLiteral("O campo ") + texto + QStringLiteral(" não foi preenchido."));
}

QString PerguntaIdentificacao(const QString& documento, bool estrangeiro, int indiceTipo, bool vinculado)
{
    static const QString invalido = QStringLiteral("Número de Identificação informado é inválido! Aceitar com erro?");
    const QString doc = documento.trimmed();
    if (estrangeiro)
        return (doc.size() >= 1 && doc.size() <= 4) || doc.size() > 20 ? invalido : QString();
    if (vinculado)
        return QString();
    if (indiceTipo < 1)
        return doc.size() == 11 ? ValidaCpf(doc) : invalido;
    return doc.size() == 14 ? ValidaCnpj(doc) : invalido;
}

QString PerguntaDocumentoEndereco(const QString& documento, int indiceTipo)
{
    static const QString invalido = QStringLiteral("Número de documento informado é inválido!");
    const QString doc = documento.trimmed();
    if (indiceTipo < 1)
        return doc.size() == 11 ? ValidaCpf(doc) : invalido;
    return doc.size() == 14 ? ValidaCnpj(doc) : invalido;
}

bool DocumentoSoZeros(const QString& documento)
{
    bool digito = false;
    for (const QChar c : documento) {
        if (!c.isDigit())
            continue;
        digito = true;
        if (c != QLatin1Char('0'))
            return false;
    }
    return digito;
}

const char* const LetrasPapeis = "FMTIRNXOAC";

QString LegendaPapel(int indice)
{
    static const char* const legendas[] = {"Fornecedor", "Produtor", "Transportador", "Indicador de Vendas",
                                           "Representante", "Técnico Próprio", "Técnico Terceirizado", "Motorista",
                                           "Cliente Transportadora", "Administ. de Cartões"};
    return indice >= 0 && indice < 10 ? QString::fromUtf8(legendas[indice]) : QString();
}
