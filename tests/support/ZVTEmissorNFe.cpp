/*
 * Polls a folder for request files, checks them against the layout of their kind and writes back
 * scripted answers. The timer started in the constructor calls Varre, which reads and deletes a
 * file, has Confere note what breaks the layout, and adds the request to Pedidos. It then takes
 * the next answer of that kind from m_respostas and schedules its writing. Nothing moves unless
 * the thread's event loop runs, and an answer must be queued before its request is swept up.
 * Broken rules are collected as text and do not hold back the answer.
 */
#include "ZVTEmissorNFe.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

struct TLayout {
    const char* extensao;
    bool marcaOrdem;
    QStringList tags;      // in order
    QString opcional;      // a last tag that may be absent
};

const QMap<QString, TLayout>& Layouts()
{
    static const QMap<QString, TLayout> l{
        {QStringLiteral("cs"), {".stat", false, {"<versao>", "<cnpj>", "<serie>", "<nnf>"}, QStringLiteral("<tpconsulta>")}},
        {QStringLiteral("canc"), {".canc", true, {"<versao>", "<cnpj>", "<serie>", "<nnf>", "<xJust>"}, QString()}},
        {QStringLiteral("inut"),
         {".inut", true, {"<versao>", "<id>", "<cuf>", "<ano>", "<cnpj>", "<serie>", "<nnfini>", "<nnffim>", "<xJust>"}, QString()}},
        {QStringLiteral("cc"), {".cee", false, {"<versao>", "<cnpj>", "<serie>", "<nnf>", "<xcorrecao>"}, QStringLiteral("<idsre>")}},
    };
    return l;
}

// A value already long enough comes back whole, never cut: Zeros("7", 3) gives "007",
// Zeros("1234", 3) gives "1234".
QString Zeros(const QString& v, int n) { return v.size() >= n ? v : QString(n - v.size(), QLatin1Char('0')) + v; }

} // namespace

TEmissorNFe::TEmissorNFe(const QString& pasta, int intervalo) : m_pasta(pasta)
{
    connect(&m_timer, &QTimer::timeout, this, &TEmissorNFe::Varre);
    m_timer.start(intervalo);
}

void TEmissorNFe::Responde(const QString& tipo, const QStringList& linhas, int atraso)
{
    m_respostas[tipo].enqueue({linhas, atraso});
}

QStringList TEmissorNFe::Falhas() const
{
    QStringList r;
    for (const auto& p : Pedidos)
        for (const QString& f : p.falhas)
            r << p.nome + QStringLiteral(": ") + f;
    return r;
}

void TEmissorNFe::Confere(TPedidoNFe& p) const
{
    // The kind must be a key of Layouts(); Varre sorts out unknown kinds before calling. The const
    // map's operator[] returns a copy, which this reference keeps alive.
    const TLayout& layout = Layouts()[p.tipo];
    QByteArray b = p.bytes;
    const bool temMarca = b.startsWith("\xEF\xBB\xBF");
    if (temMarca != layout.marcaOrdem)
        p.falhas << QStringLiteral("marca de ordem de bytes");
    if (temMarca)
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    const QString texto = utf8.decode(b);
    if (utf8.hasError())
        p.falhas << QStringLiteral("texto não é UTF-8");
    if (!texto.endsWith(QLatin1String("\r\n")))
        p.falhas << QStringLiteral("última linha sem CR LF");
    // A final CR LF leaves an empty last piece, dropped on the next line. Text without it loses
    // its unfinished line there, so the tag comparison fails as well.
    QStringList linhas = texto.split(QStringLiteral("\r\n"));
    linhas.removeLast();
    QStringList tags;
    for (const QString& l : linhas) {
        if (l.contains(QLatin1Char('\n')) || l.contains(QLatin1Char('\r')))
            p.falhas << QStringLiteral("quebra de linha solta");
        // Without a '>' the index is -1: the tag is then empty and the whole line counts as the
        // value.
        const int fim = l.indexOf(QLatin1Char('>'));
        const QString tag = l.left(fim + 1);
        tags << tag;
        const QString valor = l.mid(tag.size());
        if (valor != valor.trimmed())
            p.falhas << QStringLiteral("valor com brancos: ") + l;
        p.valores[tag] = valor;
    }
    QStringList esperadas = layout.tags;
    // The optional tag is expected only when exactly one tag more than the fixed ones came, so it
    // can stand nowhere but last.
    if (!layout.opcional.isEmpty() && tags.size() == esperadas.size() + 1)
        esperadas << layout.opcional;
    if (tags != esperadas)
        p.falhas << QStringLiteral("tags: ") + tags.join(QLatin1Char(','));
    // For "cs" with series 1 and number 123 the name is "cs", the CNPJ padded to 14 digits, "001"
    // and "000000123"; "inut" has its id padded to 10 digits after the CNPJ instead.
    QString nome = p.tipo + Zeros(p.valores.value(QStringLiteral("<cnpj>")), 14);
    if (p.tipo == QLatin1String("inut"))
        nome += Zeros(p.valores.value(QStringLiteral("<id>")), 10);
    else
        nome += Zeros(p.valores.value(QStringLiteral("<serie>")), 3) + Zeros(p.valores.value(QStringLiteral("<nnf>")), 9);
    if (nome != p.nome)
        p.falhas << QStringLiteral("nome não confere com o conteúdo (%1)").arg(nome);
}

void TEmissorNFe::Varre()
{
    const QDir pasta(m_pasta);
    // QDir sorts by name by default, so requests found in the same sweep take their answers in
    // name order, not in order of arrival.
    for (const QString& arquivo : pasta.entryList({QStringLiteral("*.erp")}, QDir::Files)) {
        TPedidoNFe p;
        p.nome = arquivo.chopped(4);
        for (const QString& tipo : {QStringLiteral("canc"), QStringLiteral("inut"), QStringLiteral("cs"), QStringLiteral("cc")})
            if (p.nome.startsWith(tipo)) {
                p.tipo = tipo;
                break;
            }
        QFile f(pasta.filePath(arquivo));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        p.bytes = f.readAll();
        f.close();
        // Deleted once read, so that the next sweep does not take the same request again.
        QFile::remove(pasta.filePath(arquivo));
        if (p.tipo.isEmpty()) {
            p.falhas << QStringLiteral("pedido de tipo desconhecido");
            Pedidos << p;
            continue;
        }
        Confere(p);
        Pedidos << p;
        auto& fila = m_respostas[p.tipo];
        if (fila.isEmpty())
            continue;
        const auto [linhas, atraso] = fila.dequeue();
        const QString destino = pasta.filePath(p.nome + QString::fromLatin1(Layouts()[p.tipo].extensao));
        // Runs after Varre has returned, hence the captures by value; with this as context, the
        // call is dropped if the object is destroyed first.
        QTimer::singleShot(atraso, this, [destino, linhas] {
            QFile r(destino + QStringLiteral(".tmp"));
            if (!r.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            for (const QString& l : linhas)
                r.write(l.toUtf8() + "\r\n");
            r.close();
            QFile::rename(destino + QStringLiteral(".tmp"), destino);
        });
    }
}
