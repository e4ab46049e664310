#pragma once
// The register window of branch 003 (the NF-e test files' recipient, a Simples branch) for
// the imports: a fresh database, every message kept in `mensagens` (Yes to questions unless
// `resposta` says otherwise), the file dialog of the NF-e frame answered with `arquivo`,
// the window shown with "Conferir itens" unticked by a click. The NF-e files are those of
// the receipt tests (ArquivoNFe, TextoNFe), changed per test with TrocaElemento.
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFIMNFE.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

inline QString TextoNFe(const QString& nome)
{
    QFile f(QDir::cleanPath(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/../../purchasing_receipt/data/") + nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

// The text with the content of the first <elemento> after `depois` replaced.
inline QString TrocaElemento(const QString& texto, const QString& depois, const QString& elemento, const QString& novo)
{
    const int base = depois.isEmpty() ? 0 : texto.indexOf(depois);
    const QString abre = QStringLiteral("<") + elemento + QStringLiteral(">");
    const int inicio = base < 0 ? -1 : texto.indexOf(abre, base);
    const int fim = inicio < 0 ? -1 : texto.indexOf(QStringLiteral("</") + elemento + QStringLiteral(">"), inicio);
    EXPECT_GE(fim, 0) << (depois + QStringLiteral(" / ") + elemento).toStdString();
    if (fim < 0)
        return texto;
    QString r = texto;
    r.replace(inicio + abre.size(), fim - inicio - abre.size(), novo);
    return r;
}

// A purchase note of supplier 001/   401 to branch 003 whose two items the frame matches.
inline QString NotaCompra() { return TrocaElemento(TextoNFe(QStringLiteral("nfe400_nfeproc.xml")), "<det nItem=\"1\">", "cProd", "A-100"); }

inline void PermissoesTeste(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

class JanelaImportacao : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("003");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        PermissoesTeste({35, 39, 259});
        m_pasta.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_pasta->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        TfrmImpNFE::DefineRespostaArquivo([this] { return arquivo; });
        // The order search a loaded note offers (the supplier has authorised orders) is left
        // without a choice.
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            resposta = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    TfrmRegCompras* Abre(bool confere = false)
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1100, 750);
        janela->show();
        QApplication::setActiveWindow(janela);
        QApplication::processEvents();
        if (janela->ck_ConfereItens->isChecked() != confere)
            janela->ck_ConfereItens->click();
        return janela;
    }
    // Writes the text to a file of the test's folder and makes it the file dialog's answer.
    QString Arquivo(const QString& texto, const QString& nome = QStringLiteral("nota.xml"))
    {
        QFile f(QDir(m_pasta->path()).filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        arquivo = f.fileName();
        return arquivo;
    }
    // "Importar NF-e" with the file of this text.
    void ImportaNFe(const QString& texto)
    {
        Arquivo(texto);
        janela->btImportar->click();
        QApplication::processEvents();
    }
    // Runs `acao` on the modal dialog of class T the next step opens, then lets it go on.
    template <class T>
    void NoDialogo(std::function<void(T*)> acao)
    {
        QTimer::singleShot(0, [acao] {
            for (int i = 0; i < 100; ++i) {
                if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                    acao(d);
                    return;
                }
                QApplication::processEvents();
            }
            ADD_FAILURE() << "no dialog";
        });
    }
    QString Campo(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    double Valor(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString Referencias(TZQuery* q)
    {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << Campo(q, "REFPRO") + "/" + Campo(q, "CODMAT");
        return r.join(',') + " | " + mensagens.join('|');
    }
    bool Item(TZQuery* q, const QString& refpro)
    {
        for (q->First(); !q->Eof(); q->Next())
            if (Campo(q, "REFPRO").trimmed() == refpro)
                return true;
        return false;
    }

    QStringList mensagens;
    int resposta = idYes;
    QString arquivo;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_pasta;
};
