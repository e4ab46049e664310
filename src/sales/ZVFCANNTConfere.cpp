// The checks of "O&K" in the note cancellation window, in their fixed order: the checks that
// stop the confirmation at once, and those (the closed day, the difference account, the
// online-store payment) that clear the proceed flag and let the sequence go on.
#include "ZVFCANNT.h"

#include "ZVDCANNT.h"
#include "ZVUAutorizacao.h"
#include "ZVUCancelaNota.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSenhas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
const QString Aviso = QStringLiteral("Aviso");

int Avisa(const QString& mensagem) { return MostraMensagem(mensagem, Aviso, 1); }

QString Campo(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
} // namespace

TFrmcannot::TNotaCancelada TFrmcannot::LeNota() const
{
    TZQuery* v = m_dm->Venda;
    TNotaCancelada n;
    n.codfil = Campo(v, "CODFIL");
    n.sequen = Campo(v, "SEQUEN");
    n.numecf = Campo(v, "NUMECF");
    n.codser = Campo(v, "CODSER");
    n.numnot = Campo(v, "NUMNOT");
    n.filcli = Campo(v, "FILCLI");
    n.codcli = Campo(v, "CODCLI");
    n.uf = Campo(v, "UFLOJA").trimmed();
    n.chavea = Campo(v, "CHAVEA");
    n.cgcfil = Campo(v, "CGCFIL");
    n.ipFilial = Campo(v, "IP_MIDDLE");
    n.portaFilial = Campo(v, "PORTA_MIDDLE");
    n.hostMatriz = Campo(v, "GX_CFGMIDDLEWARE_HOST");
    n.portaMatriz = Campo(v, "GX_CFGMIDDLEWARE_PORT");
    n.flgnfe = Campo(v, "FLGNFE");
    n.modnot = Campo(v, "MODNOT");
    n.percan = Campo(v, "PERCAN");
    n.dathor = v->FieldByName(QStringLiteral("DATHOR")).AsDateTime();
    n.titulosPagos = int(v->FieldByName(QStringLiteral("TIT_PAGA")).AsInteger());
    n.dataMostrada = DBDATHOR->text();
    n.filialJanela = Edfilial->currentData().toString();
    n.serieJanela = cb_Serie->currentText();
    n.numeroJanela = Ednota->text();
    return n;
}

void TFrmcannot::btOKClick()
{
    if (!btOK->isEnabled() || !NotaPronta())
        return;
    // Focus leaves the current control first: a key field edited and not left reopens the
    // note it names, and nothing goes on unless that note is ready, so the checks and the
    // authority never see one note while the window shows another.
    if (ChaveAlterada()) {
        EdnotaExit(Ednota);
        if (!NotaPronta() || ChaveAlterada())
            return;
    }
    // The justification goes into the note (the memo is bound to MOTCAN).
    m_dm->Venda->FieldByName(QStringLiteral("MOTCAN")).SetAsString(DBMOTCAN->toPlainText());
    // Authorisations left by an earlier confirmation that stopped belong to no cancellation:
    // this one asks again for what it needs.
    m_dm->DescartaAutorizacoes();
    const TNotaCancelada n = LeNota();
    // The justification is required.
    if (DBMOTCAN->toPlainText().trimmed().isEmpty()) {
        Avisa(QStringLiteral("Justifique o cancelamento!"));
        return;
    }
    try {
        // The note's fiscal model and the messaging kind of the configuration.
        const TEnumModeloDocumento modelo = TEnum::ObtemModeloDocumento(n.modnot);
        const bool mensageria = TEnum::ObtemMensageriaDFe(m_dm->Mensageria());
        if (ConfereCancelamento(n, modelo, mensageria))
            CancelaNota(n, modelo, mensageria);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao efetuar operação!\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        LimpaTela();
    }
}

bool TFrmcannot::ConfereCancelamento(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria)
{
    if (!ConfereMiddleware(n, modelo, mensageria))
        return false;
    if (modelo == TEnumModeloDocumento::md59) {
        Avisa(QStringLiteral("Não é permitido fazer cancelamento do CF-e-SAT por esta tela.\r\n"
                             "Utilize o sistema em que foi feita a emissão."));
        return false;
    }
    if (!ConfereJustificativa(modelo) || !ConferePrazo(n, modelo) || !ConfereDatas(n) || !ConfereCaixa(n))
        return false;
    // The closed day, the difference account and the online-store payment all run, whatever
    // the earlier of them decided.
    bool prossegue = true;
    ConfereDiaFechado(n, prossegue);
    if (!VerificaContaDiferenca(ApelidoUsuario) && prossegue) {
        LimpaTela();
        prossegue = false;
    }
    if (m_dm->VendaLojaVirtualAprovada(n.codfil, n.sequen)
        && MostraMensagem(QStringLiteral("Venda via e-Merkanto com pagamento já aprovado. O cancelamento não estornará o "
                                         "pagamento,\n que deve ser estornado manualmente junto da operadora.\n"
                                         "Confirma Cancelar?"),
                          Aviso, 3)
               != idYes) {
        LimpaTela();
        prossegue = false;
    }
    return prossegue;
}

// An NF-e or NFC-e needs a justification of 15 characters at least.
bool TFrmcannot::ConfereJustificativa(TEnumModeloDocumento modelo)
{
    const QString justificativa = DBMOTCAN->toPlainText().trimmed();
    if ((modelo == TEnumModeloDocumento::md65 || modelo == TEnumModeloDocumento::md55) && justificativa.size() < 15) {
        Avisa(QStringLiteral("Justificativa do cancelamento para o modelo \"") + TEnum::DescreveModeloDocumento(modelo)
              + QStringLiteral("\" precisa ter no mínimo 15 caracteres!"));
        return false;
    }
    return true;
}

// The branch middleware's address, when the note is cancelled through it.
bool TFrmcannot::ConfereMiddleware(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria)
{
    if (CanalCancelamentoNFe(modelo, mensageria) != TCanalCancelamentoNFe::Middleware)
        return true;
    if (!n.ipFilial.trimmed().isEmpty() && !n.portaFilial.trimmed().isEmpty())
        return true;
    Avisa(QStringLiteral("Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe em "
                         "ZVConfig >> Outros >> Filiais >> Middleware"));
    LimpaTela();
    return false;
}

// Past the state's deadline: only with the user's word and a supervisor's.
bool TFrmcannot::ConferePrazo(const TNotaCancelada& n, TEnumModeloDocumento modelo)
{
    if (modelo != TEnumModeloDocumento::md65 && modelo != TEnumModeloDocumento::md55)
        return true;
    const QDateTime agora = ObtemDataHoraServidor();
    const int horas = TEnum::ObtemPrazoCancelamento(modelo, n.uf);
    if (!PrazoCancelamentoVencido(agora, n.dathor, horas))
        return true;
    const QString h = QString::number(horas);
    if (MostraMensagem(QStringLiteral("ATENÇÃO: A nota foi emitida há mais de ") + h + QStringLiteral(" horas.\r\n")
                           + QStringLiteral("Na Unidade Federativa, o cancelamento após esse período é passível de multa ou "
                                            "não é permitido. Consulte sua legislação!\r\n")
                           + QStringLiteral("Deseja realmente cancelar?"),
                       Aviso, 3)
        != idYes) {
        LimpaTela();
        return false;
    }
    return Autoriza(n, 411, QStringLiteral("105"),
                    QStringLiteral("Cancelamento de vendas fora do prazo de ") + h + QStringLiteral(" horas."), agora);
}

// A supervisor's authorisation of `permissao`, kept as a ZV_AUT row of kind `tipo`.
bool TFrmcannot::Autoriza(const TNotaCancelada& n, int permissao, const QString& tipo, const QString& complemento,
                          const QDateTime& data)
{
    QString filial = FilialUsuario, codigo = CodigoUsuario, permissoes;
    if (AutorizaPermissoes(filial, codigo, permissoes, permissao, true) != 0)
        return false;
    TAutorizacaoCancelamento a;
    a.codfil = n.filialJanela;
    a.tipaut = tipo;
    a.filusu = filial;
    a.codusu = codigo;
    a.datope = data.isValid() ? data : ObtemDataHoraServidor();
    a.filcli = n.filcli;
    a.codcli = n.codcli;
    a.comple = complemento;
    a.numecf = n.numecf;
    a.seqven = n.sequen;
    m_dm->AcrescentaAutorizacao(a);
    return true;
}

// The financial date window, the paid bank titles, fiscal coupons and the database's objection.
bool TFrmcannot::ConfereDatas(const TNotaCancelada& n)
{
    const QDateTime data = QDateTime::fromString(n.dataMostrada, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!VerificaDataFilial(FilialAtual, false, data)) {
        Avisa(QStringLiteral("Data não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em "
                             "Outros - Filiais!"));
        return false;
    }
    if (n.titulosPagos > 0
        && MostraMensagem(QStringLiteral("A venda possui parcela(s) vinculada(s) a título(s) pago(s).\r\n"
                                         "Confirma também o cancelamento dos títulos?"),
                          QStringLiteral("Confirmação"), 3)
               != idYes)
        return false;
    const QString serie = n.codser.trimmed();
    if (serie == QLatin1String("CF") || serie == QLatin1String("TK")) {
        Avisa(QStringLiteral("Cupons Fiscais não devem ser cancelados, pois o ICMS já foi recolhido pela impressora "
                             "fiscal.\nFaça uma nota de devolução para anular a venda."));
        return false;
    }
    if (!n.percan.trimmed().isEmpty()) {
        Avisa(n.percan);
        return false;
    }
    return true;
}

// The sale's point-of-sale operations must all lie in closed cash sessions.
bool TFrmcannot::ConfereCaixa(const TNotaCancelada& n)
{
    btnFinanceiro->setEnabled(false);
    if (m_dm->OperacoesCaixaAberto(n.codfil, n.sequen) < 1)
        return true;
    Avisa(QStringLiteral("O caixa desta venda não está fechado. A venda deve ser cancelada no caixa."));
    LimpaTela();
    return false;
}

// A closed fiscal day needs a supervisor; the sequence goes on either way.
void TFrmcannot::ConfereDiaFechado(const TNotaCancelada& n, bool& prossegue)
{
    if (!m_dm->DiaFechado(n.codfil, n.numecf, n.dathor.date()))
        return;
    if (MostraMensagem(QStringLiteral("A movimentação deste dia já está fechada.\nPara cancelar é necessário senha de "
                                      "usuário autorizado a fazer esta operação.\nDeseja cancelar esta nota agora?"),
                       Aviso, 3)
        != idYes) {
        LimpaTela();
        prossegue = false;
        return;
    }
    if (!Autoriza(n, 149, QStringLiteral("100"), QStringLiteral("Cancelamento de vendas de dias já fechados."),
                  QDateTime()))
        prossegue = false;
}
