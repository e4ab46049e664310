#include "ZVRModelo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <stdexcept>

namespace {
const char* const kBandas[] = {"titulo", "cabecalho", "cabecalhoGrupo", "detalhe", "rodapeGrupo", "sumario", "rodape"};
const char* const kElementos[] = {"texto", "campo", "expressao", "linha", "caixa", "imagem", "codigoBarras", "subRelatorio"};

template <typename E, size_t N>
E Enumera(const QString& nome, const char* const (&tabela)[N], const char* oque)
{
    for (size_t i = 0; i < N; ++i)
        if (nome == QLatin1String(tabela[i]))
            return static_cast<E>(i);
    throw std::runtime_error(QStringLiteral("Modelo de relatório inválido: %1 \"%2\" desconhecido.")
                                 .arg(QLatin1String(oque), nome).toStdString());
}

QJsonArray BandasParaJson(const QVector<TRBBanda>& bandas);
QVector<TRBBanda> BandasDeJson(const QJsonArray& a);

QJsonObject ElementoParaJson(const TRBElemento& e)
{
    QJsonObject o;
    o["tipo"] = NomeTipoElemento(e.tipo);
    if (!e.nome.isEmpty()) o["nome"] = e.nome;
    o["x"] = e.x; o["y"] = e.y; o["largura"] = e.largura; o["altura"] = e.altura;
    if (!e.texto.isEmpty()) o["texto"] = e.texto;
    if (!e.campo.isEmpty()) o["campo"] = e.campo;
    if (!e.arquivo.isEmpty()) o["arquivo"] = e.arquivo;
    if (!e.formato.isEmpty()) o["formato"] = e.formato;
    o["fonte"] = e.fonte; o["tamanho"] = e.tamanho;
    if (e.negrito) o["negrito"] = true;
    if (e.italico) o["italico"] = true;
    if (e.alinhamento) o["alinhamento"] = e.alinhamento;
    if (e.tipo == TRBTipoElemento::Linha || e.tipo == TRBTipoElemento::Caixa) o["espessura"] = e.espessura;
    if (e.preenchido) o["preenchido"] = true;
    if (e.raio > 0) o["raio"] = e.raio;
    if (!e.cor.isEmpty()) o["cor"] = e.cor;
    if (!e.campoCor.isEmpty()) o["campoCor"] = e.campoCor;
    if (!e.simbologia.isEmpty()) o["simbologia"] = e.simbologia;
    if (e.multilinha) o["multilinha"] = true;
    if (!e.visivel) o["visivel"] = false;
    if (e.tipo == TRBTipoElemento::SubRelatorio) {
        o["pipeline"] = e.pipeline; o["campoMestre"] = e.campoMestre; o["campoDetalhe"] = e.campoDetalhe;
        o["drillDown"] = e.drillDown;
        if (e.modelo) o["modelo"] = e.modelo->ParaJson();
    }
    return o;
}

TRBElemento ElementoDeJson(const QJsonObject& o)
{
    TRBElemento e;
    e.tipo = Enumera<TRBTipoElemento>(o["tipo"].toString(), kElementos, "elemento");
    e.nome = o["nome"].toString();
    e.x = o["x"].toDouble(); e.y = o["y"].toDouble();
    e.largura = o["largura"].toDouble(e.largura); e.altura = o["altura"].toDouble(e.altura);
    e.texto = o["texto"].toString(); e.campo = o["campo"].toString();
    e.arquivo = o["arquivo"].toString(); e.formato = o["formato"].toString();
    e.fonte = o["fonte"].toString(e.fonte); e.tamanho = o["tamanho"].toDouble(e.tamanho);
    e.negrito = o["negrito"].toBool(); e.italico = o["italico"].toBool();
    e.alinhamento = o["alinhamento"].toInt();
    e.espessura = o["espessura"].toDouble(e.espessura); e.preenchido = o["preenchido"].toBool();
    e.raio = o["raio"].toDouble();
    e.cor = o["cor"].toString(); e.campoCor = o["campoCor"].toString();
    e.simbologia = o["simbologia"].toString(); e.multilinha = o["multilinha"].toBool();
    e.visivel = o["visivel"].toBool(true);
    e.pipeline = o["pipeline"].toString(); e.campoMestre = o["campoMestre"].toString();
    e.campoDetalhe = o["campoDetalhe"].toString(); e.drillDown = o["drillDown"].toBool();
    if (o.contains("modelo"))
        e.modelo = std::make_shared<TRBModelo>(TRBModelo::DeJson(o["modelo"].toObject()));
    else if (e.tipo == TRBTipoElemento::SubRelatorio)
        e.modelo = std::make_shared<TRBModelo>();
    return e;
}

QJsonArray BandasParaJson(const QVector<TRBBanda>& bandas)
{
    QJsonArray a;
    for (const TRBBanda& b : bandas) {
        QJsonObject ob;
        ob["tipo"] = NomeTipoBanda(b.tipo);
        ob["altura"] = b.altura;
        if (!b.grupo.isEmpty()) ob["grupo"] = b.grupo;
        if (b.novaPagina) ob["novaPagina"] = true;
        QJsonArray el;
        for (const TRBElemento& e : b.elementos)
            el.append(ElementoParaJson(e));
        ob["elementos"] = el;
        a.append(ob);
    }
    return a;
}

QVector<TRBBanda> BandasDeJson(const QJsonArray& a)
{
    QVector<TRBBanda> r;
    for (const QJsonValue& v : a) {
        const QJsonObject ob = v.toObject();
        TRBBanda b;
        b.tipo = Enumera<TRBTipoBanda>(ob["tipo"].toString(), kBandas, "banda");
        b.altura = ob["altura"].toDouble(b.altura);
        b.grupo = ob["grupo"].toString();
        b.novaPagina = ob["novaPagina"].toBool();
        for (const QJsonValue& e : ob["elementos"].toArray())
            b.elementos.append(ElementoDeJson(e.toObject()));
        r.append(b);
    }
    return r;
}
}  // namespace

TRBElemento ElementoRelatorio(TRBTipoElemento tipo, double x, double largura, const QString& texto, const QString& campo,
                              const QString& formato, int alinhamento)
{
    TRBElemento e;
    e.tipo = tipo;
    e.x = x;
    e.y = 0.5;
    e.largura = largura;
    e.altura = 4.5;
    e.texto = texto;
    e.campo = campo;
    e.formato = formato;
    e.alinhamento = alinhamento;
    if (tipo == TRBTipoElemento::SubRelatorio) e.modelo = std::make_shared<TRBModelo>();
    return e;
}

TRBBanda BandaRelatorio(TRBTipoBanda tipo, double altura, const QVector<TRBElemento>& elementos, const QString& grupo)
{
    TRBBanda b;
    b.tipo = tipo;
    b.altura = altura;
    b.elementos = elementos;
    b.grupo = grupo;
    return b;
}

QString NomeTipoBanda(TRBTipoBanda t) { return QLatin1String(kBandas[static_cast<int>(t)]); }
QString NomeTipoElemento(TRBTipoElemento t) { return QLatin1String(kElementos[static_cast<int>(t)]); }

const TRBBanda* TRBModelo::Banda(TRBTipoBanda tipo) const
{
    for (const TRBBanda& b : bandas)
        if (b.tipo == tipo)
            return &b;
    return nullptr;
}

QVector<const TRBBanda*> TRBModelo::Bandas(TRBTipoBanda tipo) const
{
    QVector<const TRBBanda*> r;
    for (const TRBBanda& b : bandas)
        if (b.tipo == tipo)
            r.append(&b);
    return r;
}

QJsonObject TRBModelo::ParaJson() const
{
    QJsonObject o;
    o["formato"] = "tarvix-relatorio";
    o["versao"] = 1;
    o["nome"] = nome;
    o["pipeline"] = pipeline;
    QJsonObject pagina{{"largura", largura}, {"altura", altura}, {"esquerda", esquerda},
                       {"direita", direita}, {"superior", superior}, {"inferior", inferior}};
    if (!colunas.isEmpty()) {
        QJsonArray c;
        for (double x : colunas) c.append(x);
        pagina["colunas"] = c;
        pagina["larguraColuna"] = larguraColuna;
    }
    o["pagina"] = pagina;
    o["bandas"] = BandasParaJson(bandas);
    return o;
}

TRBModelo TRBModelo::DeJson(const QJsonObject& o)
{
    if (o.contains("formato") && o["formato"].toString() != QLatin1String("tarvix-relatorio"))
        throw std::runtime_error("Modelo de relatório inválido: formato desconhecido.");
    TRBModelo m;
    m.nome = o["nome"].toString();
    m.pipeline = o["pipeline"].toString();
    const QJsonObject p = o["pagina"].toObject();
    m.largura = p["largura"].toDouble(m.largura); m.altura = p["altura"].toDouble(m.altura);
    m.esquerda = p["esquerda"].toDouble(m.esquerda); m.direita = p["direita"].toDouble(m.direita);
    m.superior = p["superior"].toDouble(m.superior); m.inferior = p["inferior"].toDouble(m.inferior);
    for (const QJsonValue& c : p["colunas"].toArray()) m.colunas.append(c.toDouble());
    m.larguraColuna = p["larguraColuna"].toDouble();
    m.bandas = BandasDeJson(o["bandas"].toArray());
    return m;
}

TRBModelo TRBModelo::Carrega(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Modelo de relatório inválido: não foi possível abrir %1.").arg(arquivo).toStdString());
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &erro);
    if (!d.isObject())
        throw std::runtime_error(QStringLiteral("Modelo de relatório inválido: %1 (%2).").arg(arquivo, erro.errorString()).toStdString());
    return DeJson(d.object());
}

void TRBModelo::Salva(const QString& arquivo) const
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(ParaJson()).toJson()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o modelo %1.").arg(arquivo).toStdString());
}
