// TfrmParceiro: the tab "Veículos": the partner's vehicles with their plates (national
// format checked, a plate of another partner offered for transfer), at most one blank row,
// the deletion checks and the column menus.
#include "ZVFCDPAR.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUParceiroRegras.h"
#include "ZVUServidor.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

using namespace parceiro_tela;

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString LinhaNova = QStringLiteral("\n\r");

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

// The national plate: three letters and four digits.
bool PlacaNacionalValida(const QString& placa)
{
    static const QRegularExpression formato(QStringLiteral("^[A-Z]{3}[0-9]{4}$"));
    return formato.match(placa.toUpper()).hasMatch();
}
} // namespace

void TfrmParceiro::MontaAbaVeiculos()
{
    auto* barra = new QHBoxLayout(tbVeiculos);
    barra->setContentsMargins(0, 0, 0, 0);
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto, tbVeiculos);
        b->setObjectName(QString::fromLatin1(nome));
        barra->addWidget(b);
    };
    botao(btIncluiVeiculo, "btIncluiVeiculo", QStringLiteral("Inclui"));
    botao(btExcluiVeiculo, "btExcluiVeiculo", QStringLiteral("Exclui"));
    botao(bt_Inverter, "bt_Inverter", QStringLiteral("Inverter seleção"));
    botao(bt_Marca, "bt_Marca", QStringLiteral("Marcar todos"));
    botao(bt_Desmar, "bt_Desmar", QStringLiteral("Desmarcar todos"));
    barra->addStretch();

    // The column menus: invert, tick all or untick all in one of the three switches.
    const QList<QPair<const char*, QString>> colunas{{"NACION", QStringLiteral("Nacional")},
                                                     {"TRAFEG", QStringLiteral("Rastrear Tráfego")},
                                                     {"VEIATI", QStringLiteral("Ativo")}};
    const auto menu = [&](QMenu*& m, const char* nome, const QString& inicio, int modo) {
        m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(nome));
        for (const auto& [campo, titulo] : colunas) {
            const QString c = QString::fromLatin1(campo);
            m->addAction(inicio + QStringLiteral(" '") + titulo + QLatin1Char('\''),
                         this, [this, c, modo] { MarcaColunaVeiculos(c, modo); });
        }
    };
    menu(pm_InvVei, "pm_InvVei", QStringLiteral("Inverter coluna"), 0);
    menu(pm_MarVei, "pm_MarVei", QStringLiteral("Marcar todos na coluna"), 1);
    menu(pm_DesVei, "pm_DesVei", QStringLiteral("Desmarcar todos na coluna"), 2);
    connect(bt_Inverter, &QPushButton::clicked, this, [this] { pm_InvVei->popup(QCursor::pos()); });
    connect(bt_Marca, &QPushButton::clicked, this, [this] { pm_MarVei->popup(QCursor::pos()); });
    connect(bt_Desmar, &QPushButton::clicked, this, [this] { pm_DesVei->popup(QCursor::pos()); });
    connect(btIncluiVeiculo, &QPushButton::clicked, this, [this] { btIncluiVeiculoClick(); });
    connect(btExcluiVeiculo, &QPushButton::clicked, this, [this] { btExcluiVeiculoClick(); });

    grVeiculos->SetSelected({QStringLiteral("NACION\t8\tNacional\tF"), QStringLiteral("PLACAS\t9\tPlaca\tF"),
                             QStringLiteral("CODTIP\t12\tTipo\tF"), QStringLiteral("CODCOR\t12\tCor\tF"),
                             QStringLiteral("MODVEI\t15\tModelo\tF"), QStringLiteral("MARVEI\t15\tMarca\tF"),
                             QStringLiteral("ANOVEI\t6\tAno\tF"), QStringLiteral("TRAFEG\t8\tRastrear Tráfego\tF"),
                             QStringLiteral("VEIATI\t6\tAtivo\tF"), QStringLiteral("CCCPRE\t12\tC/C Preferencial\tF"),
                             QStringLiteral("SIGEST\t6\tSigla UF\tF")});
    for (const char* c : {"NACION", "TRAFEG", "VEIATI"})
        grVeiculos->DefineColunaMarca(QString::fromLatin1(c));
    grVeiculos->DefineEditorColuna(QStringLiteral("CODTIP"), Consulta(m_dm->qrTipoVeiculo, "CODTAB", "DESVTP"));
    grVeiculos->DefineEditorColuna(QStringLiteral("CODCOR"), Consulta(m_dm->qrCorVeiculo, "CODTAB", "DESCOR"));
    grVeiculos->DefineEditorColuna(QStringLiteral("CCCPRE"), Consulta(m_dm->qrdccc, "CODTAB", "DESCCC"));
    grVeiculos->DefineEditorColuna(QStringLiteral("SIGEST"), Consulta(m_dm->qrEstados, "ESTADO", "NOMEST"));

    QPointer<TfrmParceiro> eu(this);
    TZQuery* vei = m_dm->Veiculo;
    vei->OnNewRecord = [eu](TZQuery& q) {
        if (!eu)
            return;
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(eu->EditFilial->currentData().toString());
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(CodigoParceiroArmazenado(eu->EditCodigo->text()));
        q.FieldByName(QStringLiteral("TRAFEG")).SetValue(QStringLiteral("F"));
        q.FieldByName(QStringLiteral("NACION")).SetValue(QStringLiteral("T"));
        q.FieldByName(QStringLiteral("CODTIP")).SetValue(1);
        q.FieldByName(QStringLiteral("CODCOR")).SetValue(1);
    };
    vei->AfterPost = [eu](TZQuery& q) {
        if (eu && eu->VeiculoIntocado())
            q.Delete();
    };
    // The rules of a typed cell follow the user's edits only: the column menus and the
    // transfer set the fields without them.
    connect(grVeiculos->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery* q = m_dm->Veiculo;
        if (campo >= 0 && campo < q->FieldCount())
            grVeiculoFieldChanged(q->Fields(campo).FieldName().toUpper());
    });
}

// A row left as a new one comes: blank plate, the partner's key and the defaults.
bool TfrmParceiro::VeiculoIntocado()
{
    TZQuery* q = m_dm->Veiculo;
    if (!q->Active() || q->IsEmpty())
        return false;
    return Texto(q, "PLACAS").trimmed().isEmpty()
           && Texto(q, "FILCLI") == EditFilial->currentData().toString()
           && Texto(q, "CODCLI") == CodigoParceiroArmazenado(EditCodigo->text()) && Texto(q, "TRAFEG") == QLatin1String("F")
           && Texto(q, "NACION") == QLatin1String("T") && Texto(q, "CODTIP") == QLatin1String("1")
           && Texto(q, "CODCOR") == QLatin1String("1") && Texto(q, "MODVEI").isEmpty() && Texto(q, "MARVEI").isEmpty()
           && Texto(q, "ANOVEI").isEmpty();
}

void TfrmParceiro::btIncluiVeiculoClick()
{
    TZQuery* q = m_dm->Veiculo;
    if (!q->Active())
        return;
    if (Editavel(q))
        q->Post();
    if (!q->IsEmpty()) {
        q->Last();
        if (VeiculoIntocado())
            return;
    }
    q->Append();
}

void TfrmParceiro::grVeiculoFieldChanged(const QString& campo)
{
    if (m_mudandoVeiculo)
        return;
    TZQuery* q = m_dm->Veiculo;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_mudandoVeiculo};
    m_mudandoVeiculo = true;
    TZField& placas = q->FieldByName(QStringLiteral("PLACAS"));
    const auto volta = [&] { placas.SetValue(q->FieldByName(QStringLiteral("OLD_PLACAS")).Value()); };
    // 1.
    const QString placa = placas.AsString().toUpper();
    if (placas.AsString() != placa)
        placas.SetValue(placa);
    // 2.
    if ((campo == QLatin1String("PLACAS") || campo == QLatin1String("NACION")) && Texto(q, "NACION") == QLatin1String("T")
        && !placa.trimmed().isEmpty() && !PlacaNacionalValida(placa)) {
        MostraMensagem(QStringLiteral("Placa fora do formato nacional: 3 letras e 4 dígitos"), Aviso, 1);
        volta();
        return;
    }
    // 3.
    if (campo == QLatin1String("ANOVEI")) {
        const qint64 ano = q->FieldByName(QStringLiteral("ANOVEI")).AsInteger();
        const int limite = ObtemDataHoraServidor().date().year() + 1;
        if (ano > 0 && (ano < 1900 || ano > limite)) {
            MostraMensagem(placa.trimmed().isEmpty()
                               ? QStringLiteral("É permitido o cadastro de veículos apenas entre os anos de 1900 e ")
                                     + QString::number(limite) + QLatin1Char('!')
                               : QStringLiteral("O ano digitado para o veículo placas ") + placa
                                     + QStringLiteral(" é inválido. Deve estar entre 1900 e ") + QString::number(limite)
                                     + QLatin1Char('!'),
                           Aviso, 1);
            q->FieldByName(QStringLiteral("ANOVEI")).Clear();
            return;
        }
    }
    // 4.
    if (campo == QLatin1String("PLACAS") && !placa.trimmed().isEmpty())
        SalvaVeiculos();
}

// A typed plate that may belong to another partner: offered for transfer unless it has a
// debit or the plate rule refuses it.
void TfrmParceiro::SalvaVeiculos()
{
    TZQuery* q = m_dm->Veiculo;
    TZField& placas = q->FieldByName(QStringLiteral("PLACAS"));
    const QVariant antiga = q->FieldByName(QStringLiteral("OLD_PLACAS")).Value();
    const auto volta = [&] { placas.SetValue(antiga); };
    const QString placa = placas.AsString();
    if (!PodeRemoverPlaca(placa) || (!antiga.toString().trimmed().isEmpty() && !PodeRemoverPlaca(antiga.toString()))) {
        volta();
        return;
    }
    if (!m_dm->AbreVeiculoDaPlaca(placa))
        return;
    TZQuery* outro = m_dm->qrDinVei;
    if (Texto(outro, "FILCLI") == Texto(q, "FILCLI") && Texto(outro, "CODCLI") == Texto(q, "CODCLI")) {
        outro->Close();
        return;
    }
    if (outro->FieldByName(QStringLiteral("VLRCCC")).AsCurrency() != Currency()) {
        MostraMensagem(QStringLiteral("Existe débito para este veículo!") + LinhaNova
                           + QStringLiteral("Somente é possível trocar o proprietário do veículo") + LinhaNova
                           + QStringLiteral("após o débito ser saldo!"),
                       Aviso, 1);
        outro->Close();
        volta();
        return;
    }
    if (MostraMensagem(QStringLiteral("Este veículo já esta cadastrado para outro parceiro (") + Texto(outro, "FILCLI")
                           + QLatin1Char('/') + Texto(outro, "CODCLI").trimmed() + QStringLiteral(" - ")
                           + Texto(outro, "NOMCLI").trimmed() + QLatin1Char(')') + LinhaNova
                           + QStringLiteral("Deseja transferí-lo para o parceiro atual?"),
                       Aviso, 3)
        != idYes) {
        outro->Close();
        volta();
        return;
    }
    q->FieldByName(QStringLiteral("FILCLI")).SetValue(EditFilial->currentData().toString());
    q->FieldByName(QStringLiteral("CODCLI")).SetValue(CodigoParceiroArmazenado(EditCodigo->text()));
    for (const char* c : {"PLACAS", "CODTIP", "CODCOR", "MODVEI", "MARVEI", "ANOVEI", "TRAFEG", "NACION", "VLRCCC", "FILCCC",
                          "SEQCCC"})
        q->FieldByName(QString::fromLatin1(c)).SetValue(outro->FieldByName(QString::fromLatin1(c)).Value());
    if (q->FieldByName(QStringLiteral("ANOVEI")).AsInteger() == 0)
        q->FieldByName(QStringLiteral("ANOVEI")).Clear();
    // The vehicle leaves the other partner when this one is saved.
    const QString chave = Texto(outro, "PLACAS");
    if (!m_placasTransferidas.contains(chave))
        m_placasTransferidas << chave;
    outro->Close();
}

void TfrmParceiro::btExcluiVeiculoClick()
{
    TZQuery* q = m_dm->Veiculo;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString placa = Texto(q, "PLACAS").toUpper();
    const QStringList romaneios = m_dm->RomaneiosDaPlaca(placa);
    if (!romaneios.isEmpty()) {
        QString lista;
        for (const QString& r : romaneios)
            lista += r + QStringLiteral(", ");
        MostraMensagem(QStringLiteral("Veículo registrado no(s) romaneio(s) de carga:") + LinhaNova + lista,
                       QStringLiteral("Não é possível excluir"), 1);
        return;
    }
    if (!placa.trimmed().isEmpty() && !PodeRemoverPlaca(placa))
        return;
    q->Delete();
}

// modo 0 inverts, 1 ticks, 2 unticks the column in every row, then goes to the first row.
void TfrmParceiro::MarcaColunaVeiculos(const QString& campo, int modo)
{
    TZQuery* q = m_dm->Veiculo;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool ampulheta = !(modo == 0 && campo == QLatin1String("TRAFEG"));
    if (ampulheta)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (Editavel(q))
            q->Post();
        q->DisableControls();
        struct Volta {
            TZQuery* q;
            ~Volta() { q->EnableControls(); }
        } volta{q};
        for (q->First(); !q->Eof(); q->Next()) {
            const bool marcado = Texto(q, campo.toLatin1().constData()) == QLatin1String("T");
            const bool novo = modo == 1 ? true : modo == 2 ? false : !marcado;
            q->Edit();
            q->FieldByName(campo).SetValue(novo ? QStringLiteral("T") : QStringLiteral("F"));
            q->Post();
        }
        q->First();
    } catch (...) {
        if (ampulheta)
            QApplication::restoreOverrideCursor();
        throw;
    }
    if (ampulheta)
        QApplication::restoreOverrideCursor();
}
