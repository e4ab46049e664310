#include "ZVFParcela.h"

#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
TAcaoParcelamento g_acao;
int g_maximo = 99;
QPointer<TfrmParcela> g_instancia;

// Made with the program's start-up objects, as frmParcela.
TRegistraCriacaoInicial s_frmParcela(0, "frmParcela", [](QObject*) -> QObject* { return &TfrmParcela::Instancia(); });

int64_t Potencia10(int k)
{
    int64_t f = 1;
    for (int i = 0; i < k; ++i)
        f *= 10;
    return f;
}

// DATPAR's empty state: its least date, shown blank (the caller had no date).
const QDate kSemData(1900, 1, 1);

QString TextoOuVazio(int n) { return n == 0 ? QString() : QString::number(n); }

// The number a spin box's text holds (0 when empty or unreadable), as the user typed it.
int NumeroDigitado(const QSpinBox* s)
{
    const auto* ed = s->findChild<QLineEdit*>();
    bool ok = false;
    const int n = (ed ? ed->text() : s->text()).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A preset above the box's range is held at its maximum; one below it stays as given
// (OK then refuses it).
void DefineTextoSpin(QSpinBox* s, const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (ok && n >= s->minimum()) {
        s->setValue(qMin(n, s->maximum()));
        return;
    }
    if (auto* ed = s->findChild<QLineEdit*>())
        ed->setText(texto.trimmed());
}

// A count or interval box the user leaves empty stays empty: a spin box would put its last
// number back when it loses focus or gets Enter, and OK would then skip its check.
class TSpinParcela : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        const bool vazio = Vazio();
        QSpinBox::focusOutEvent(e);
        if (vazio)
            lineEdit()->clear();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool vazio = Vazio() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
        QSpinBox::keyPressEvent(e);
        if (vazio)
            lineEdit()->clear();
    }

private:
    bool Vazio() const { return lineEdit()->text().trimmed().isEmpty(); }
};

// The total box: shown grouped, edited without grouping (on entering it the caller's hook
// rewrites the text).
class TValorParcela : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> AoEntrar;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        if (AoEntrar)
            AoEntrar();
        QLineEdit::focusInEvent(e);
    }
};

// Under Dia Fixo the interval box is greyed (button face) and back to the window colour.
void PintaHabilitado(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, habilitado ? QApplication::palette().color(QPalette::Base)
                                          : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}
} // namespace

QList<Currency> ValoresParcelas(Currency total, int quantidade, int decimais, int calculo, int resto)
{
    QList<Currency> r;
    if (quantidade < 1)
        return r;
    decimais = qBound(0, decimais, 4);
    const int64_t bruto = total.Bruto();
    const int64_t divisor = int64_t(quantidade) * Currency::Escala;
    // p = T / N: its integer part, and its fraction scaled by 10^k as an exact quotient
    // q + sobra / divisor.
    const int64_t inteiro = bruto / divisor;
    const int64_t fracao = (bruto - inteiro * divisor) * Potencia10(decimais);
    int64_t q = fracao / divisor;
    const int64_t sobra = fracao - q * divisor;
    if (calculo == cpComArredondamento && sobra != 0) {
        const int64_t dobro = 2 * (sobra < 0 ? -sobra : sobra);
        const int sinal = sobra < 0 ? -1 : 1;
        if (dobro > divisor || (dobro == divisor && (q % 2) != 0))
            q += sinal;
    }
    const Currency parcela = Currency::DoBruto(inteiro * Currency::Escala + q * Potencia10(4 - decimais));
    for (int i = 0; i < quantidade; ++i)
        r << parcela;
    Currency soma;
    for (const Currency& v : r)
        soma += v;
    const Currency restante = total - soma;
    if (restante != Currency() && resto != rpIgnoraResto) {
        const int onde = resto == rpPrimeiraParcela ? 0 : quantidade - 1;
        r[onde] += restante;
    }
    return r;
}

QList<QDate> DatasParcelas(const QDate& primeira, int quantidade, int intervalo, bool diaFixo)
{
    QList<QDate> r;
    QDate d = primeira;
    for (int i = 0; i < quantidade; ++i) {
        // The day always comes from the first date (addMonths keeps it or takes the
        // month's last day).
        if (i > 0)
            d = diaFixo ? primeira.addMonths(i) : d.addDays(intervalo);
        r << d;
    }
    return r;
}

QString TextoValorParcela(Currency valor) { return valor.ParaTexto().replace(QLatin1Char('.'), QLatin1Char(',')); }

QStringList LinhasParcelas(const QList<QDate>& datas, const QList<Currency>& valores)
{
    QStringList r;
    const qsizetype n = qMin(datas.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i)
        r << datas[i].toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';') + TextoValorParcela(valores[i]);
    return r;
}

QString ErrosParcelamento(bool temData, int quantidade, int intervalo, bool temValor, int calculo, int resto)
{
    QString erros;
    const auto falha = [&](const char* mensagem) { erros += QStringLiteral("\n\r") + QString::fromUtf8(mensagem); };
    if (!temData)
        falha("Informe a data de início do parcelamento!");
    if (quantidade <= 0)
        falha("O nº mínimo de parcelas é um!");
    if (intervalo <= 0)
        falha("O intervalo mínimo é de um dia!");
    if (!temValor)
        falha("O valor precisa ser informado!");
    if (calculo < 0)
        falha("A forma de cálculo precisa ser informada!");
    if (resto < 0)
        falha("Destino do resto não foi informado!");
    return erros.mid(2);
}

// ---------------------------------------------------------------------------------------

TfrmParcela::TfrmParcela()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmParcela"));
    setWindowTitle(QStringLiteral("Parcelamento"));
    setFixedSize(270, 270);
    MontaTela();
}

void TfrmParcela::MontaTela()
{
    auto* grade = new QGridLayout;
    int linha = 0;
    const auto rotulo = [&](const QString& texto, QWidget* controle) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(controle);
        grade->addWidget(l, linha, 0);
        grade->addWidget(controle, linha, 1);
        ++linha;
    };
    DATPAR = new QDateEdit(QDate::currentDate(), this);
    DATPAR->setObjectName(QStringLiteral("DATPAR"));
    DATPAR->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DATPAR->setMinimumDate(kSemData);
    DATPAR->setSpecialValueText(QStringLiteral(" "));
    DATPAR->setCalendarPopup(true);
    DATPAR->setToolTip(QStringLiteral("Data da 1ª parcela"));
    rotulo(QStringLiteral("Iniciar o parcelamento em"), DATPAR);

    ck_datfix = new QCheckBox(QStringLiteral("Dia Fixo"), this);
    ck_datfix->setObjectName(QStringLiteral("ck_datfix"));
    grade->addWidget(ck_datfix, linha++, 1);

    QTDPAR = new TSpinParcela(this);
    QTDPAR->setObjectName(QStringLiteral("QTDPAR"));
    QTDPAR->setRange(1, g_maximo);
    QTDPAR->setSingleStep(1);
    QTDPAR->setValue(1);
    QTDPAR->setToolTip(QStringLiteral("Quantas vezes o valor total será dividido"));
    rotulo(QStringLiteral("Nº de parcelas"), QTDPAR);

    INTDIA = new TSpinParcela(this);
    INTDIA->setObjectName(QStringLiteral("INTDIA"));
    INTDIA->setRange(1, 1000);
    INTDIA->setSingleStep(1);
    INTDIA->setValue(30);
    INTDIA->setToolTip(QStringLiteral("Dias de direferença entre uma parcela e outra"));
    rotulo(QStringLiteral("Intervalo em dias"), INTDIA);

    auto* valor = new TValorParcela(this);
    valor->AoEntrar = [this] {
        VLRTOT->setText(m_valor ? FormatFloat(QStringLiteral("#######.##"), m_valor->ParaReal()) : QString());
    };
    VLRTOT = valor;
    VLRTOT->setObjectName(QStringLiteral("VLRTOT"));
    VLRTOT->setAlignment(Qt::AlignRight);
    rotulo(QStringLiteral("Valor total das parcelas"), VLRTOT);
    connect(VLRTOT, &QLineEdit::textEdited, this, [this](const QString& texto) {
        Currency v;
        m_valor = LeValorTexto(texto, v) ? std::optional<Currency>(v) : std::nullopt;
    });
    connect(VLRTOT, &QLineEdit::editingFinished, this, [this] { DefineValor(m_valor); });

    TIPCLC = new QComboBox(this);
    TIPCLC->setObjectName(QStringLiteral("TIPCLC"));
    TIPCLC->addItems({QStringLiteral("Com arredonamento"), QStringLiteral("Sem arredonamento")});
    TIPCLC->setCurrentIndex(cpComArredondamento);
    TIPCLC->setToolTip(QStringLiteral("Determina o que fazer quando a divisão não for exata"));
    rotulo(QStringLiteral("Cálculo"), TIPCLC);

    PREPAR = new QComboBox(this);
    PREPAR->setObjectName(QStringLiteral("PREPAR"));
    PREPAR->addItems({QStringLiteral("Sem casas decimais"), QStringLiteral("Até 1 casa decimal"),
                      QStringLiteral("Até 2 casas decimais"), QStringLiteral("Até 3 casas decimais"),
                      QStringLiteral("Até 4 casas decimais")});
    PREPAR->setCurrentIndex(2);
    PREPAR->setToolTip(QStringLiteral("Formato de apresentação das parcelas"));
    rotulo(QStringLiteral("Precisão"), PREPAR);

    RESPAR = new QComboBox(this);
    RESPAR->setObjectName(QStringLiteral("RESPAR"));
    RESPAR->addItems({QStringLiteral("Na 1ª parcela"), QStringLiteral("Na última parcela"), QStringLiteral("Ignora")});
    RESPAR->setCurrentIndex(rpPrimeiraParcela);
    RESPAR->setToolTip(QStringLiteral("Define onde lançar a sobra quando não for possível fazer uma divisão exata"));
    rotulo(QStringLiteral("Lançar resto"), RESPAR);

    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Abandonar"));
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setToolTip(QStringLiteral("Confirmar"));
    for (QPushButton* b : {btCancelar, btOk}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grade);
    raiz->addStretch();
    raiz->addLayout(botoes);

    connect(ck_datfix, &QCheckBox::toggled, this, [this] { ck_datfixClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmParcela& TfrmParcela::Instancia()
{
    if (!g_instancia)
        g_instancia = new TfrmParcela;
    return *g_instancia;
}

void TfrmParcela::DefineMaximoParcelas(int maximo)
{
    g_maximo = qMax(1, maximo);
    if (g_instancia)
        g_instancia->QTDPAR->setMaximum(g_maximo);
}

int TfrmParcela::MaximoParcelas() { return g_maximo; }

int TfrmParcela::Quantidade() const { return NumeroDigitado(QTDPAR); }

int TfrmParcela::Intervalo() const { return NumeroDigitado(INTDIA); }

void TfrmParcela::DefineValor(std::optional<Currency> valor)
{
    m_valor = valor;
    VLRTOT->setText(valor ? FormatFloat(QStringLiteral("#,###,##0.00"), valor->ParaReal()) : QString());
}

void TfrmParcela::ck_datfixClick()
{
    PintaHabilitado(INTDIA, !ck_datfix->isChecked());
}

void TfrmParcela::Prepara(const QString& qtdParcelas, const QString& diasPrimeira, const QString& intervalo,
                          Currency valor, const QDate& data)
{
    m_linhas.clear();
    QTDPAR->setMaximum(g_maximo);
    const QDate primeira = diasPrimeira.trimmed().isEmpty() ? data : data.addDays(diasPrimeira.trimmed().toInt());
    DATPAR->setDate(primeira.isValid() && primeira > kSemData ? primeira : kSemData);
    DefineValor(valor);
    m_textoQtd = qtdParcelas;
    m_textoIntervalo = intervalo;
    DefineTextoSpin(QTDPAR, qtdParcelas);
    DefineTextoSpin(INTDIA, intervalo);
    ck_datfixClick();
    setResult(QDialog::Rejected);
}

void TfrmParcela::btOkClick()
{
    const QString erros = ErrosParcelamento(DATPAR->date() > kSemData, Quantidade(), Intervalo(), m_valor.has_value(),
                                            TIPCLC->currentIndex(), RESPAR->currentIndex());
    if (!erros.isEmpty()) {
        MostraMensagem(erros, QStringLiteral("Erro"), 0);
        return;
    }
    const int n = Quantidade();
    m_linhas = LinhasParcelas(DatasParcelas(DATPAR->date(), n, Intervalo(), ck_datfix->isChecked()),
                              ValoresParcelas(*m_valor, n, PREPAR->currentIndex(), TIPCLC->currentIndex(),
                                              RESPAR->currentIndex()));
    accept();
}

void TfrmParcela::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12 && e->modifiers() == Qt::NoModifier) {
        if (btOk->isEnabled())
            btOk->click();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e); // Esc cancels
}

void TfrmParcela::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    DefineTextoSpin(QTDPAR, m_textoQtd);
    DefineTextoSpin(INTDIA, m_textoIntervalo);
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

std::optional<QStringList> TfrmParcela::GeraParcelas(const QString& qtdParcelas, const QString& diasPrimeira,
                                                     const QString& intervalo, Currency valor, const QDate& data)
{
    TfrmParcela& d = Instancia();
    d.Prepara(qtdParcelas, diasPrimeira, intervalo, valor, data);
    if (g_acao) {
        d.show();
        g_acao(d);
        if (d.isVisible())
            d.reject();
    } else {
        d.exec();
    }
    if (d.result() != QDialog::Accepted)
        return std::nullopt;
    return d.m_linhas;
}

std::optional<QStringList> TfrmParcela::GeraParcelas(int numero, int dias, int intervalo, Currency valor, const QDate& data)
{
    return GeraParcelas(TextoOuVazio(numero), TextoOuVazio(dias), TextoOuVazio(intervalo), valor, data);
}

void DefineAcaoParcelamento(TAcaoParcelamento acao) { g_acao = std::move(acao); }

bool LeValorTexto(const QString& texto, Currency& valor)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    return Currency::Converte(t, valor);
}

bool LeEntradaParcela(const QString& entrada, QDate& vencimento, Currency& valor)
{
    vencimento = QDate::fromString(entrada.left(10), QStringLiteral("dd/MM/yyyy"));
    return vencimento.isValid() && entrada.mid(10, 1) == QLatin1String(";") && LeValorTexto(entrada.mid(11), valor);
}
