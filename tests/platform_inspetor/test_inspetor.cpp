// The property inspector as a person uses it: values typed, ticked, chosen and picked in
// each kind's editor reach the item and are reported once the editor closes; groups are
// never edited; Enter goes on to the next item; the number mask's forms.
#include "ZVInspetorDados.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>
#include <utility>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

void Tecla(QWidget* w, int tecla, const QString& texto = QString())
{
    QKeyEvent aperta(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &solta);
    QApplication::processEvents();
}

void Teclas(QWidget* w, const QString& texto)
{
    for (const QChar c : texto)
        Tecla(w, 0, QString(c));
}

class Inspetor : public ::testing::Test {
protected:
    TInspetorDados insp;
    QStringList confirmados;
    QTreeWidgetItem *grupo, *texto, *numero, *marca, *lista, *data;
    void SetUp() override
    {
        grupo = insp.AdicionaItem(nullptr, "01", "Tecido", ieGrupo);
        texto = insp.AdicionaItem(grupo, "11", "Composição", ieTexto);
        numero = insp.AdicionaItem(grupo, "12", "Gramatura", ieNumero);
        marca = insp.AdicionaItem(nullptr, "13", "Lavar", ieMarca);
        lista = insp.AdicionaItem(nullptr, "14", "Origem", ieLista, {"Nacional", "Importado"});
        data = insp.AdicionaItem(nullptr, "15", "Desde", ieData);
        insp.ExpandeTudo(true);
        QObject::connect(&insp, &TInspetorDados::ValorConfirmado, &insp, [this](QTreeWidgetItem* i) {
            confirmados << TInspetorDados::Identificador(i) + "=" + TInspetorDados::Texto(i);
        });
        insp.resize(400, 300);
        insp.show();
        QApplication::setActiveWindow(&insp);
        insp.setFocus();
    }
    template <class E> E* Abre(QTreeWidgetItem* item)
    {
        insp.setCurrentItem(item, 1);
        insp.EditaAtual();
        auto* e = qobject_cast<E*>(insp.EditorAberto());
        EXPECT_NE(e, nullptr) << TInspetorDados::Identificador(item).toStdString();
        return e;
    }
    void Confirma(QWidget* editor) { Tecla(editor, Qt::Key_Return); }
};

TEST_F(Inspetor, CadaTipoTemSeuEditorEOValorChegaAoItem)
{
    QLineEdit* e = Abre<QLineEdit>(texto);
    ASSERT_TRUE(e);
    Teclas(e, QString::fromUtf8("Algodão"));
    Confirma(e);
    // Enter went on to the next item and opened its editor.
    EXPECT_EQ(insp.currentItem(), numero);
    auto* n = qobject_cast<QLineEdit*>(insp.EditorAberto());
    ASSERT_TRUE(n);
    // The number editor takes the number forms; text that does not fit yet is kept.
    ASSERT_TRUE(n->validator());
    for (const auto& [texto, estado] : {std::pair{"1.234,5", QValidator::Acceptable}, std::pair{"1.23", QValidator::Intermediate},
                                        std::pair{"-", QValidator::Intermediate}, std::pair{"abc", QValidator::Intermediate}}) {
        QString t = QString::fromLatin1(texto);
        int pos = t.size();
        EXPECT_EQ(n->validator()->validate(t, pos), estado) << texto;
    }
    Teclas(n, "12,5");
    Confirma(n);

    QCheckBox* c = Abre<QCheckBox>(marca);
    ASSERT_TRUE(c);
    c->setChecked(true);
    Confirma(c);
    QComboBox* l = Abre<QComboBox>(lista);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->count(), 3);
    l->setCurrentIndex(2);
    Confirma(l);
    QDateEdit* d = Abre<QDateEdit>(data);
    ASSERT_TRUE(d);
    d->setDate(QDate(2024, 2, 29));
    Confirma(d);

    EXPECT_EQ(confirmados, (QStringList{QString::fromUtf8("11=Algodão"), "12=12,5", "13=T", "14=Importado", "15=29/02/2024"}));
    EXPECT_EQ(insp.ItemPorIdentificador("12"), numero);
    EXPECT_EQ(insp.ItemPorIdentificador("99"), nullptr);
}

TEST_F(Inspetor, GrupoNaoEditaEMarcaEDataIntocadasFicamVazias)
{
    insp.setCurrentItem(grupo, 1);
    insp.EditaAtual();
    EXPECT_EQ(insp.EditorAberto(), nullptr);
    EXPECT_FALSE(grupo->flags() & Qt::ItemIsEditable);

    for (QTreeWidgetItem* item : {marca, data}) {
        insp.setCurrentItem(item, 1);
        insp.EditaAtual();
        ASSERT_NE(insp.EditorAberto(), nullptr);
        Confirma(insp.EditorAberto());
        EXPECT_EQ(TInspetorDados::Texto(item), "");
    }
    // Enter on the check box went on to the list, left untouched when the date was chosen.
    EXPECT_EQ(confirmados, (QStringList{"13=", "14=", "15="}));
}

TEST_F(Inspetor, SairDoInspetorAvisaOItemAtual)
{
    QWidget janela;
    auto* l = new QVBoxLayout(&janela);
    insp.setParent(&janela);
    l->addWidget(&insp);
    auto* fora = new QLineEdit(&janela);
    l->addWidget(fora);
    QStringList saidas;
    QObject::connect(&insp, &TInspetorDados::Saida, &insp,
                     [&saidas](QTreeWidgetItem* i) { saidas << TInspetorDados::Identificador(i); });
    janela.show();
    QApplication::setActiveWindow(&janela);
    QApplication::processEvents();
    insp.setCurrentItem(numero, 1);
    insp.setFocus();
    QApplication::processEvents();
    fora->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(saidas, QStringList{"12"});
    l->removeWidget(&insp);
    insp.setParent(nullptr);
}

TEST(InspetorMascara, FormasDeNumero)
{
    struct Caso {
        const char* texto;
        bool aceito;
    };
    const Caso casos[] = {{"12", true},        {"12,345", true},    {"1.234.567,8", true}, {"-3", true},
                          {"(3,5)", true},     {"1,5E-3", true},    {"2e10", true},        {"1.23", false},
                          {"12.34,5", false},  {"abc", false},      {"1,2,3", false},      {"(3", false},
                          {"1,5E1234", false}, {"--2", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(TInspetorDados::NumeroNaMascara(c.texto), c.aceito) << c.texto;
}

} // namespace
