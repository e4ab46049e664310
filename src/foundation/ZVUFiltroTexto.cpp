#include "ZVUFiltroTexto.h"

#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUZelvarException.h"

#include <QDate>
#include <QDateTime>
#include <memory>

namespace {

struct No {
    enum Tipo { E, Ou, Nao, Compara, Nulo } tipo = Compara;
    std::shared_ptr<No> a, b;
    QString campo;
    QString op;
    QVariant valor;   // invalid: NULL
    bool negado = false;
};

class Analisador {
public:
    explicit Analisador(const QString& t)
        : m_t(t)
    {
    }
    std::shared_ptr<No> Analisa()
    {
        auto r = Expressao();
        Espacos();
        if (m_i < m_t.size())
            Erro();
        return r;
    }

private:
    [[noreturn]] void Erro() const { throw EDatabaseError(QStringLiteral("Filtro inválido: %1").arg(m_t)); }
    void Espacos()
    {
        while (m_i < m_t.size() && m_t[m_i].isSpace())
            ++m_i;
    }
    bool Palavra(const char* p)
    {
        Espacos();
        const QString w = QString::fromLatin1(p);
        if (m_t.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int fim = m_i + w.size();
        if (fim < m_t.size() && (m_t[fim].isLetterOrNumber() || m_t[fim] == QLatin1Char('_')))
            return false;
        m_i = fim;
        return true;
    }
    std::shared_ptr<No> Expressao()
    {
        auto a = Termo();
        while (Palavra("OR")) {
            auto n = std::make_shared<No>();
            n->tipo = No::Ou;
            n->a = a;
            n->b = Termo();
            a = n;
        }
        return a;
    }
    std::shared_ptr<No> Termo()
    {
        auto a = Fator();
        while (Palavra("AND")) {
            auto n = std::make_shared<No>();
            n->tipo = No::E;
            n->a = a;
            n->b = Fator();
            a = n;
        }
        return a;
    }
    std::shared_ptr<No> Fator()
    {
        Espacos();
        if (Palavra("NOT")) {
            auto n = std::make_shared<No>();
            n->tipo = No::Nao;
            n->a = Fator();
            return n;
        }
        if (m_i < m_t.size() && m_t[m_i] == QLatin1Char('(')) {
            ++m_i;
            auto r = Expressao();
            Espacos();
            if (m_i >= m_t.size() || m_t[m_i] != QLatin1Char(')'))
                Erro();
            ++m_i;
            return r;
        }
        auto n = std::make_shared<No>();
        n->campo = Nome();
        if (Palavra("IS")) {
            n->tipo = No::Nulo;
            n->negado = Palavra("NOT");
            if (!Palavra("NULL"))
                Erro();
            return n;
        }
        Espacos();
        for (const char* op : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
            const QString o = QString::fromLatin1(op);
            if (m_t.mid(m_i, o.size()) == o) {
                n->op = o == QLatin1String("!=") ? QStringLiteral("<>") : o;
                m_i += o.size();
                break;
            }
        }
        if (n->op.isEmpty())
            Erro();
        n->valor = Valor();
        return n;
    }
    QString Nome()
    {
        Espacos();
        const int ini = m_i;
        while (m_i < m_t.size() && (m_t[m_i].isLetterOrNumber() || m_t[m_i] == QLatin1Char('_') || m_t[m_i] == QLatin1Char('.')))
            ++m_i;
        if (m_i == ini)
            Erro();
        QString n = m_t.mid(ini, m_i - ini);
        const int ponto = n.lastIndexOf(QLatin1Char('.'));
        return ponto >= 0 ? n.mid(ponto + 1) : n;
    }
    QVariant Valor()
    {
        Espacos();
        if (m_i < m_t.size() && m_t[m_i] == QLatin1Char('\'')) {
            QString s;
            ++m_i;
            while (true) {
                if (m_i >= m_t.size())
                    Erro();
                if (m_t[m_i] == QLatin1Char('\'')) {
                    if (m_i + 1 < m_t.size() && m_t[m_i + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                s += m_t[m_i++];
            }
            return s;
        }
        if (Palavra("NULL"))
            return QVariant();
        const int ini = m_i;
        while (m_i < m_t.size() && (m_t[m_i].isDigit() || m_t[m_i] == QLatin1Char('.') || m_t[m_i] == QLatin1Char('-')))
            ++m_i;
        Currency c;
        if (m_i == ini || !Currency::Converte(m_t.mid(ini, m_i - ini), c))
            Erro();
        return c.ParaVariant();
    }
    QString m_t;
    int m_i = 0;
};

int Compara(const TZField& f, const QVariant& v, const QVariant& alvo)
{
    if (f.Numerico()) {
        const Currency a = CurrencyDeVariant(v);
        Currency b;
        if (VariantEhCurrency(alvo))
            b = alvo.value<Currency>();
        else if (!Currency::Converte(alvo.toString(), b))
            throw EDatabaseError(QStringLiteral("Filtro inválido: '%1' não é um número").arg(alvo.toString()));
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (f.EhData()) {
        const QDate a = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        QDate b = QDate::fromString(alvo.toString(), QStringLiteral("dd/MM/yyyy"));
        if (!b.isValid())
            b = QDate::fromString(alvo.toString(), Qt::ISODate);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    const QString a = v.toString(), b = VariantEhCurrency(alvo) ? alvo.value<Currency>().ParaTexto() : alvo.toString();
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool Avalia(const No& n, TZQuery& q)
{
    switch (n.tipo) {
    case No::E:
        return Avalia(*n.a, q) && Avalia(*n.b, q);
    case No::Ou:
        return Avalia(*n.a, q) || Avalia(*n.b, q);
    case No::Nao:
        return !Avalia(*n.a, q);
    case No::Nulo:
        return q.FieldByName(n.campo).IsNull() != n.negado;
    case No::Compara: {
        TZField& f = q.FieldByName(n.campo);
        const QVariant v = f.Value();
        const bool nuloCampo = !v.isValid() || v.isNull();
        const bool nuloAlvo = !n.valor.isValid();
        if (nuloCampo || nuloAlvo)
            return n.op == QLatin1String("<>") ? nuloCampo != nuloAlvo : (n.op == QLatin1String("=") && nuloCampo && nuloAlvo);
        const int r = Compara(f, v, n.valor);
        if (n.op == QLatin1String("="))
            return r == 0;
        if (n.op == QLatin1String("<>"))
            return r != 0;
        if (n.op == QLatin1String("<"))
            return r < 0;
        if (n.op == QLatin1String(">"))
            return r > 0;
        if (n.op == QLatin1String("<="))
            return r <= 0;
        return r >= 0;
    }
    }
    return false;
}

} // namespace

std::function<bool(TZQuery&)> FiltroDeTexto(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return [](TZQuery&) { return true; };
    std::shared_ptr<No> raiz = Analisador(texto).Analisa();
    return [raiz](TZQuery& q) { return Avalia(*raiz, q); };
}
