#include "ZVRRelatorio.h"

#include "ZVRDispositivos.h"
#include "ZVRPipeline.h"
#include "ZVRVisualizador.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
std::function<bool(QPrinter&)> g_dialogoImpressao;

const QChar kMarcaTotalPaginas(0xE000);

bool EhNumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

struct Acumulado {
    double soma = 0;
    qint64 quantidade = 0;
    double minimo = std::numeric_limits<double>::max();
    double maximo = std::numeric_limits<double>::lowest();
};

struct Escopo {
    qint64 linhas = 0;
    QHash<QString, Acumulado> campos;
    void Zera() { linhas = 0; campos.clear(); }
};

// Tokens of an expression: [NAME] or [FUNC:FIELD].
const QRegularExpression& ReToken()
{
    static const QRegularExpression re(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_.]*)(?::([^\\]]+))?\\]"));
    return re;
}

void ColetaCamposSomados(const TRBModelo& m, QSet<QString>& campos)
{
    for (const TRBBanda& b : m.bandas)
        for (const TRBElemento& e : b.elementos) {
            if (e.tipo == TRBTipoElemento::Expressao) {
                auto it = ReToken().globalMatch(e.texto);
                while (it.hasNext()) {
                    const auto mt = it.next();
                    if (!mt.captured(2).isEmpty() && mt.captured(1).toUpper() != QLatin1String("PAGE"))
                        campos.insert(mt.captured(2).trimmed().toUpper());
                }
            }
        }
}

class Motor {
public:
    Motor(const TRBModelo& principal, const TRBReport& rel, bool expandido, QVector<TRBPagina>& paginas)
        : m_principal(principal), m_rel(rel), m_expandido(expandido), m_paginas(paginas)
    {
        m_limite = principal.altura - principal.inferior;
        if (const TRBBanda* r = principal.Banda(TRBTipoBanda::RodapePagina))
            m_limite -= r->altura;
    }

    void Executa()
    {
        // The first page header reads the first row, also when the pages are made again after
        // an earlier run left the pipeline at its end.
        if (TRBDataPipeline* p = Principal())
            p->First();
        NovaPagina();
        Bloco(m_principal, Principal(), 0, nullptr, QVariant(), true);
        FechaPagina();
        const QString total = QString::number(m_paginas.size());
        for (auto [pg, item] : m_totalPaginas)
            m_paginas[pg].itens[item].texto.replace(kMarcaTotalPaginas, total);
    }

private:
    // The template's pipeline, or the report's main one when the template names none it has.
    TRBDataPipeline* Principal() const
    {
        TRBDataPipeline* p = m_rel.Pipeline(m_principal.pipeline);
        return p ? p : m_rel.Pipeline(QString());
    }

    struct Contexto {
        TRBDataPipeline* pipeline = nullptr;
        const Escopo* escopo = nullptr;
        // The pipeline the rows go by on; a footer reads a copy of its group's last row
        // (pipeline) while this one is already on the next row.
        TRBDataPipeline* vivo = nullptr;
    };

    // Runs the bands of a template over its pipeline; a subreport filters the rows by its link.
    void Bloco(const TRBModelo& m, TRBDataPipeline* pipeline, double dx, const TRBElemento* sub,
               const QVariant& valorMestre, bool principal)
    {
        QSet<QString> somados;
        ColetaCamposSomados(m, somados);
        const QVector<const TRBBanda*> cabecalhos = m.Bandas(TRBTipoBanda::CabecalhoGrupo);
        const QVector<const TRBBanda*> rodapes = m.Bandas(TRBTipoBanda::RodapeGrupo);
        const TRBBanda* detalhe = m.Banda(TRBTipoBanda::Detalhe);
        Escopo total;
        QVector<Escopo> grupos(cabecalhos.size());
        QVector<QVariant> valoresGrupo(cabecalhos.size());
        Contexto ctx{pipeline, &total};

        if (const TRBBanda* t = m.Banda(TRBTipoBanda::Titulo))
            Banda(*t, ctx, dx);

        auto rodapeDo = [&](int nivel) -> const TRBBanda* {
            for (const TRBBanda* r : rodapes)
                if (r->grupo.compare(cabecalhos[nivel]->grupo, Qt::CaseInsensitive) == 0)
                    return r;
            return nullptr;
        };
        // A group footer prints once the next row (or the end) was read: its fields show the
        // group's last row, kept here while the rows go by.
        TRBMemPipeline ultima;
        const bool guardaUltima = pipeline && !rodapes.isEmpty();
        auto guarda = [&] {
            if (!guardaUltima) return;
            const QStringList campos = pipeline->Campos();
            QVariantList valores;
            valores.reserve(campos.size());
            for (const QString& c : campos) valores << pipeline->Valor(c);
            ultima.Limpa();
            ultima.DefineCampos(campos);
            ultima.AdicionaLinha(valores);
            ultima.First();
        };
        auto fechaGrupos = [&](int desde) {
            for (int g = cabecalhos.size() - 1; g >= desde; --g)
                if (const TRBBanda* r = rodapeDo(g)) {
                    Contexto c{guardaUltima ? static_cast<TRBDataPipeline*>(&ultima) : pipeline, &grupos[g], pipeline};
                    Banda(*r, c, dx);
                }
        };

        bool primeira = true;
        if (pipeline && detalhe) {
            const QStringList ligacao = sub ? sub->campoDetalhe.split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
            const QStringList mestres = valorMestre.toStringList();
            for (pipeline->First(); !pipeline->Eof(); pipeline->Next()) {
                bool outro = false;
                for (int i = 0; i < ligacao.size() && !outro; ++i)
                    outro = pipeline->Valor(ligacao[i].trimmed()).toString() != mestres.value(i);
                if (outro)
                    continue;
                int quebra = primeira ? 0 : cabecalhos.size();
                for (int g = 0; g < cabecalhos.size(); ++g) {
                    const QVariant v = pipeline->Valor(cabecalhos[g]->grupo);
                    if (primeira || v != valoresGrupo[g]) {
                        quebra = qMin(quebra, g);
                        break;
                    }
                }
                // Footers of the groups that end: their sums stop at the previous row.
                if (!primeira && quebra < cabecalhos.size())
                    fechaGrupos(quebra);
                // A group header is kept on the page of its first row; a group that goes on over a
                // page break shows its headers again at the top of the new page.
                double alturaCabecalhos = detalhe->altura;
                for (int g = quebra; g < cabecalhos.size(); ++g) alturaCabecalhos += cabecalhos[g]->altura;
                // (in columns, BandaEmColunas moves to the next column first)
                if (principal && m_principal.colunas.isEmpty() && NaoCabe(alturaCabecalhos)) {
                    NovaPagina();
                    for (int g = 0; g < quebra; ++g) {
                        Contexto c{pipeline, &grupos[g]};
                        Banda(*cabecalhos[g], c, dx);
                    }
                }
                for (int g = quebra; g < cabecalhos.size(); ++g) {
                    // A group that starts on a new page: not the first group, and not on a page
                    // where nothing but the page header printed yet.
                    if (!primeira && principal && cabecalhos[g]->novaPagina && m_y > m_inicioCorpo + 1e-6)
                        NovaPagina();
                    valoresGrupo[g] = pipeline->Valor(cabecalhos[g]->grupo);
                    grupos[g].Zera();
                    Contexto c{pipeline, &grupos[g]};
                    Banda(*cabecalhos[g], c, dx);
                }
                primeira = false;
                Acumula(pipeline, somados, total, grupos, principal);
                if (principal && !m_principal.colunas.isEmpty())
                    BandaEmColunas(*detalhe, ctx);
                else
                    Banda(*detalhe, ctx, dx);
                guarda();
            }
            if (!primeira)
                fechaGrupos(0);
        }
        if (const TRBBanda* s = m.Banda(TRBTipoBanda::Sumario))
            Banda(*s, ctx, dx);
    }

    void Acumula(TRBDataPipeline* p, const QSet<QString>& somados, Escopo& total, QVector<Escopo>& grupos, bool principal)
    {
        auto soma = [&](Escopo& e, const QString& campo, double v) {
            Acumulado& a = e.campos[campo];
            a.soma += v; ++a.quantidade;
            a.minimo = qMin(a.minimo, v); a.maximo = qMax(a.maximo, v);
        };
        ++total.linhas;
        for (Escopo& g : grupos) ++g.linhas;
        if (principal) { ++m_escopoPagina.linhas; ++m_corrido.linhas; }
        for (const QString& campo : somados) {
            const QVariant valor = p->Valor(campo);
            if (valor.isNull()) continue;
            bool ok = false;
            const double v = valor.toString().toDouble(&ok);
            if (!ok) continue;
            soma(total, campo, v);
            for (Escopo& g : grupos) soma(g, campo, v);
            if (principal) { soma(m_escopoPagina, campo, v); soma(m_corrido, campo, v); }
        }
    }

    void NovaPagina()
    {
        if (m_atual >= 0)
            FechaPagina();
        TRBPagina pg;
        pg.numero = m_paginas.size() + 1;
        pg.tamanho = QSizeF(m_principal.largura, m_principal.altura);
        pg.esquerda = m_principal.esquerda;
        pg.superior = m_principal.superior;
        m_paginas.append(std::move(pg));
        m_atual = m_paginas.size() - 1;
        m_y = m_principal.superior;
        m_coluna = 0;
        m_escopoPagina.Zera();
        m_anteriores = m_corrido;
        m_inicioCorpo = m_y;
        if (const TRBBanda* c = m_principal.Banda(TRBTipoBanda::CabecalhoPagina)) {
            Contexto ctx{Principal(), &m_escopoPagina};
            Desenha(*c, ctx, 0);
            m_y += c->altura;
        }
        m_inicioCorpo = m_y;
    }

    void FechaPagina()
    {
        if (m_atual < 0) return;
        if (const TRBBanda* r = m_principal.Banda(TRBTipoBanda::RodapePagina)) {
            m_y = m_principal.altura - m_principal.inferior - r->altura;
            Contexto ctx{Principal(), &m_escopoPagina};
            Desenha(*r, ctx, 0);
        }
        m_atual = -1;
    }

    // Whether a band of this height no longer fits on the current page.
    bool NaoCabe(double altura) const { return m_atual < 0 || (m_y + altura > m_limite + 1e-6 && m_y > m_inicioCorpo + 1e-6); }

    // A detail band of a template printed in columns: a band that does not fit goes to the
    // top of the next column, and past the last column to a new page.
    void BandaEmColunas(const TRBBanda& b, const Contexto& ctx)
    {
        if (NaoCabe(b.altura)) {
            if (m_atual >= 0 && m_coluna + 1 < m_principal.colunas.size()) {
                ++m_coluna;
                m_y = m_inicioCorpo;
            } else {
                NovaPagina();
            }
        }
        Banda(b, ctx, m_principal.colunas[m_coluna] - m_principal.esquerda);
    }

    void Banda(const TRBBanda& b, const Contexto& ctx, double dx)
    {
        if (m_rel.BeforeBandPrint && !m_rel.BeforeBandPrint(b, ctx.pipeline))
            return;
        if (NaoCabe(b.altura))
            NovaPagina();
        Desenha(b, ctx, dx);
        m_y += b.altura;
        for (const TRBElemento& e : b.elementos) {
            if (e.tipo != TRBTipoElemento::SubRelatorio || !e.modelo) continue;
            if (e.drillDown && !m_expandido) continue;
            TRBDataPipeline* filho = m_rel.Pipeline(e.pipeline);
            // A subreport never walks the rows its band is printed from (a footer's copy
            // stands for the live pipeline, which the block above is still walking).
            if (!filho || filho == ctx.pipeline || filho == ctx.vivo) continue;
            QStringList mestre;
            if (ctx.pipeline)
                for (const QString& c : e.campoMestre.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    mestre << ctx.pipeline->Valor(c.trimmed()).toString();
            Bloco(*e.modelo, filho, dx + e.x, &e, mestre, false);
        }
    }

    QString Avalia(const TRBElemento& e, const Contexto& ctx, QVariant& valor, bool& totalPaginas)
    {
        QString r;
        const QString& t = e.texto;
        int pos = 0;
        auto it = ReToken().globalMatch(t);
        bool soUmToken = false;
        while (it.hasNext()) {
            const auto mt = it.next();
            r += t.mid(pos, mt.capturedStart() - pos);
            pos = mt.capturedEnd();
            const QString nome = mt.captured(1).toUpper();
            const QString campo = mt.captured(2).trimmed().toUpper();
            QVariant v;
            if (campo.isEmpty()) {
                if (nome == QLatin1String("PAGE")) v = m_paginas[m_atual].numero;
                else if (nome == QLatin1String("PAGECOUNT")) { r += kMarcaTotalPaginas; totalPaginas = true; continue; }
                else if (nome == QLatin1String("DATE")) v = QDate::currentDate();
                else if (nome == QLatin1String("TIME")) { r += QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); continue; }
                else if (nome == QLatin1String("COUNT")) v = ctx.escopo ? ctx.escopo->linhas : 0;
                else v = Campo(ctx, mt.captured(1));
            } else if (nome == QLatin1String("PAGE")) {
                v = m_paginas[m_atual].numero + campo.toInt();
            } else if (nome == QLatin1String("CARRY")) {
                if (m_atual == 0) continue;
                v = m_anteriores.campos.value(campo).soma;
            } else if (nome == QLatin1String("RUNSUM")) {
                v = m_corrido.campos.value(campo).soma;
            } else {
                const Acumulado a = ctx.escopo ? ctx.escopo->campos.value(campo) : Acumulado();
                if (nome == QLatin1String("SUM")) v = a.soma;
                else if (nome == QLatin1String("AVG")) v = a.quantidade ? a.soma / a.quantidade : 0.0;
                else if (nome == QLatin1String("MIN")) v = a.quantidade ? a.minimo : 0.0;
                else if (nome == QLatin1String("MAX")) v = a.quantidade ? a.maximo : 0.0;
            }
            soUmToken = mt.capturedStart() == 0 && mt.capturedEnd() == t.size();
            if (soUmToken) valor = v;
            r += FormataValorRelatorio(v, e.formato);
        }
        r += t.mid(pos);
        if (!soUmToken || !EhNumero(valor)) valor = QVariant();
        return r;
    }

    // A field of the current row, or of a pipeline's current row by its name ("Filtros.FILTROS",
    // the band's own pipeline too).
    QVariant Campo(const Contexto& ctx, const QString& nome) const
    {
        const int ponto = nome.indexOf(QLatin1Char('.'));
        if (ponto > 0) {
            if (TRBDataPipeline* p = m_rel.Pipeline(nome.left(ponto))) {
                if (p != ctx.pipeline && p->Eof()) p->First();
                return p->Valor(nome.mid(ponto + 1));
            }
        }
        return ctx.pipeline ? ctx.pipeline->Valor(nome) : QVariant();
    }

    // The row's colour (campoCor) when it names one, else the element's; black otherwise.
    QRgb Cor(const TRBElemento& e, const Contexto& ctx) const
    {
        if (!e.campoCor.isEmpty()) {
            const QColor c(Campo(ctx, e.campoCor).toString().trimmed());
            if (c.isValid()) return c.rgba();
        }
        const QRgb preto = qRgb(0, 0, 0);
        if (e.cor.isEmpty()) return preto;
        const QColor c(e.cor.trimmed());
        return c.isValid() ? c.rgba() : preto;
    }

    QImage Imagem(const TRBElemento& e, const Contexto& ctx)
    {
        if (!e.campo.isEmpty()) {
            const QVariant v = Campo(ctx, e.campo);
            if (v.typeId() == QMetaType::QByteArray)
                return QImage::fromData(v.toByteArray());
            return CarregaImagem(v.toString());
        }
        return CarregaImagem(e.arquivo);
    }

    QImage CarregaImagem(const QString& caminho)
    {
        if (caminho.isEmpty()) return {};
        auto it = m_imagens.find(caminho);
        if (it == m_imagens.end())
            it = m_imagens.insert(caminho, QImage(caminho));
        return *it;
    }

    void Desenha(const TRBBanda& b, const Contexto& ctx, double dx)
    {
        TRBPagina& pg = m_paginas[m_atual];
        for (const TRBElemento& e : b.elementos) {
            if (e.tipo == TRBTipoElemento::SubRelatorio || !e.visivel) continue;
            TRBItem it;
            it.r = QRectF(m_principal.esquerda + dx + e.x, m_y + e.y, e.largura, e.altura);
            it.fonte = e.fonte; it.tamanho = e.tamanho; it.negrito = e.negrito; it.italico = e.italico;
            it.alinhamento = quint8(e.alinhamento); it.espessura = e.espessura; it.preenchido = e.preenchido; it.raio = e.raio;
            it.cor = Cor(e, ctx);
            it.multilinha = e.multilinha;
            bool totalPaginas = false;
            switch (e.tipo) {
            case TRBTipoElemento::Texto:
                it.texto = e.texto;
                break;
            case TRBTipoElemento::Campo: {
                const QVariant v = Campo(ctx, e.campo);
                it.texto = FormataValorRelatorio(v, e.formato);
                if (EhNumero(v)) it.valor = v;
                else if (!e.formato.isEmpty() && !v.isNull() && v.typeId() == QMetaType::QString) {
                    bool ok = false;
                    const double d = v.toString().toDouble(&ok);
                    if (ok) it.valor = d;
                }
                break;
            }
            case TRBTipoElemento::Expressao:
                it.texto = Avalia(e, ctx, it.valor, totalPaginas);
                break;
            case TRBTipoElemento::Linha: it.tipo = TRBItem::Linha; break;
            case TRBTipoElemento::Caixa: it.tipo = TRBItem::Caixa; break;
            case TRBTipoElemento::Imagem:
                it.tipo = TRBItem::Imagem;
                it.imagem = Imagem(e, ctx);
                break;
            case TRBTipoElemento::CodigoBarras:
                it.tipo = TRBItem::Barras;
                it.texto = !e.campo.isEmpty() ? Campo(ctx, e.campo).toString() : e.texto;
                it.simbologia = e.simbologia.compare(QLatin1String("i2of5"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                break;
            case TRBTipoElemento::SubRelatorio: break;
            }
            if (totalPaginas)
                m_totalPaginas.append({m_atual, int(pg.itens.size())});
            pg.itens.append(std::move(it));
            if (m_rel.OnElementPrint)
                m_rel.OnElementPrint(e, pg.numero);
        }
    }

    const TRBModelo& m_principal;
    const TRBReport& m_rel;
    bool m_expandido;
    QVector<TRBPagina>& m_paginas;
    int m_atual = -1;
    int m_coluna = 0;
    double m_y = 0, m_limite = 0, m_inicioCorpo = 0;
    Escopo m_escopoPagina;
    // The main rows printed so far, and as they stood when the current page began.
    Escopo m_corrido, m_anteriores;
    QVector<QPair<int, int>> m_totalPaginas;
    QHash<QString, QImage> m_imagens;
};

bool TemDrill(const TRBModelo& m)
{
    for (const TRBBanda& b : m.bandas)
        for (const TRBElemento& e : b.elementos)
            if (e.tipo == TRBTipoElemento::SubRelatorio && (e.drillDown || (e.modelo && TemDrill(*e.modelo))))
                return true;
    return false;
}
}  // namespace

// The digits of a number's mask, compiled once: the report formats every value it prints.
static const QRegularExpression& DigitosMascara()
{
    static const QRegularExpression digitos(QStringLiteral("[#0]"));
    return digitos;
}

QString FormataValorRelatorio(const QVariant& valor, const QString& formato)
{
    if (valor.isNull()) return QString();
    // Month and day names of a date format come in Portuguese ("MMMM": "dezembro").
    if (valor.typeId() == QMetaType::QDate)
        return formato.isEmpty() ? valor.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                 : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.toDate(), formato);
    if (valor.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = valor.toDateTime();
        if (!formato.isEmpty()) return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(dt, formato);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy")) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    // Sections "positive;negative;zero": a negative value is written without its sign by the
    // second section, a zero by the third.
    if (formato.contains(QLatin1Char(';'))) {
        const QStringList secoes = formato.split(QLatin1Char(';'));
        bool ok = false;
        const double d = valor.toString().toDouble(&ok);
        if (ok) {
            if (d < 0 && secoes.size() > 1 && !secoes[1].isEmpty())
                return FormataValorRelatorio(-d, secoes[1]);
            if (d == 0 && secoes.size() > 2)
                return secoes[2].contains(DigitosMascara()) ? FormataValorRelatorio(d, secoes[2]) : secoes[2];
        }
        return FormataValorRelatorio(valor, secoes[0]);
    }
    const int ini = formato.indexOf(DigitosMascara());
    if (ini < 0) {
        if (EhNumero(valor) && (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float))
            return QString::number(valor.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
        return valor.toString();
    }
    bool ok = false;
    const double d = valor.toString().toDouble(&ok);
    if (!ok) return valor.toString();
    int fim = ini;
    while (fim < formato.size() && QStringLiteral("#0,.").contains(formato[fim])) ++fim;
    const QString mascara = formato.mid(ini, fim - ini);
    const int ponto = mascara.indexOf(QLatin1Char('.'));
    const int decimais = ponto < 0 ? 0 : mascara.size() - ponto - 1;
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (!mascara.contains(QLatin1Char(','))) br.setNumberOptions(QLocale::OmitGroupSeparator);
    return formato.left(ini) + br.toString(d, 'f', decimais) + formato.mid(fim);
}

void TRBReport::DefineDialogoImpressao(std::function<bool(QPrinter&)> resposta) { g_dialogoImpressao = std::move(resposta); }

TRBReport::TRBReport(QObject* owner) : QObject(owner) {}
TRBReport::~TRBReport() = default;

void TRBReport::LoadFromFile()
{
    Modelo = TRBModelo::Carrega(TemplateFileName);
    m_gerado = false;
}

void TRBReport::SaveToFile() { Modelo.Salva(TemplateFileName); }

void TRBReport::DefinePipeline(const QString& nome, TRBDataPipeline* pipeline)
{
    m_pipelines.insert(nome.toLower(), pipeline);
    m_gerado = false;
}

TRBDataPipeline* TRBReport::Pipeline(const QString& nome) const
{
    return m_pipelines.value(nome.toLower());
}

bool TRBReport::TemDrillDown() const { return TemDrill(Modelo); }
void TRBReport::ExpandDrillDowns() { m_expandido = true; m_gerado = false; }
void TRBReport::CollapseDrillDowns() { m_expandido = false; m_gerado = false; }

void TRBReport::GeraPaginas()
{
    m_paginas.clear();
    Motor(Modelo, *this, m_expandido, m_paginas).Executa();
    m_gerado = true;
    if (m_primeiraPassagem) {
        m_primeiraPassagem = false;
        if (OnEndFirstPass) OnEndFirstPass();
    }
}

const QVector<TRBPagina>& TRBReport::Paginas()
{
    if (!m_gerado) GeraPaginas();
    return m_paginas;
}

int TRBReport::PageCount() { return Paginas().size(); }

void TRBReport::DefineViewer(TRBViewer* viewer) { m_viewer = viewer; }

void TRBReport::PrintToDevices()
{
    GeraPaginas();
    if (m_viewer) m_viewer->DefinePaginas(m_paginas);
    if (OnPageReceive)
        for (const TRBPagina& pg : m_paginas) OnPageReceive(pg);
}

void TRBReport::Print()
{
    const QString tipo = DeviceType;
    if (tipo.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
        PrintToDevices();
        return;
    }
    GeraPaginas();
    if (tipo.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        QPrinter impressora(QPrinter::HighResolution);
        if (ShowPrintDialog) {
            if (g_dialogoImpressao) {
                if (!g_dialogoImpressao(impressora)) return;
            } else {
                QPrintDialog dialogo(&impressora);
                if (dialogo.exec() != QDialog::Accepted) return;
            }
        }
        ImprimePaginas(m_paginas, impressora);
        return;
    }
    if (!AllowPrintToFile)
        throw std::runtime_error("A impressão em arquivo não está permitida para este relatório.");
    if (TextFileName.trimmed().isEmpty())
        throw std::runtime_error("Informe o arquivo de saída do relatório.");
    GravaDispositivo(tipo, m_paginas, TextFileName);
}
