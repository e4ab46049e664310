#pragma once
// TdmParceiro: the partner register's data module. One dataset per table the partner
// window shows, each tied to the partner key (FILCLI + CODCLI, the code 6 characters
// right-aligned with blanks), with cached updates and the update objects that write them
// back; the lists the window opens once; the configuration row Cfg; and the dataset
// rules of the partner row. No widgets: the window tells it what it needs through the
// hooks below.
//
//     dm->AbreListas();                    // the lists, when the window is created
//     dm->AbreCliente("001", "    48");    // the partner row (true when it exists)
//     dm->Reabre(dm->SPC);                 // a partner dataset for the loaded key
//
// VALOR1 of Clientes is the stored credit limit when EDICRE is 'T', else the credit score's
// limit (CREDITSCORE_PONTOS(FILCLI, CODCLI, 'LIMITE')); it is written back as read.
// Computed columns of Clientes: OLDESTCIV, CHAVE_VEN, CHAVE_PLA, ULTCOMFORMAT, MEDATR,
// DATA_CREDITO and CODENDERECO.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct TReferenciaPapel;
class Currency;

// One row of a partner's credit-score points (TV_CRE_PON): level 0 is a criterion group.
struct TPontoCredito {
    int nivel = 0;
    QString descricao;
    QString pontos;
};

class Exception;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
class TVirtualTable;

class TdmParceiro : public QObject {
    Q_OBJECT
public:
    explicit TdmParceiro(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmParceiro() override;

    TZConnection* Conexao() const { return m_conexao; }

    // Partner datasets.
    TZQuery *Clientes, *SPC, *Enderecos, *Rel, *Usuario, *ClienteTP, *EnderecoTP, *Parentes, *qr_VerCon,
        *qr_DadosCon, *Veiculo, *qrDinVei, *qrlim, *qrccc, *qrdxc, *qrfxc, *qr_limxfil, *QryApagaLimite,
        *QrApagaItem, *QrApagaItemChv, *qrdoe, *qrdru, *qrBonus, *qrEndPref, *qrLEndPref, *qrDesCon, *qr_clixfil,
        *qr_cbp, *qr_end, *qr_hre, *qr_RFC, *Parceiros, *qrIndica, *qrFiador, *EnderecoLim, *qrEstrangeiro,
        *qrClienteVendas, *qr_Dev, *qrAtuValor1, *qrDin_Funcoes, *qrSugestoes, *qrDin_Pontos, *UsoGeral;
    TVirtualTable* vtEnderecoPrincipal;
    // Lists without partner key.
    TZQuery *Tipo_Endereco, *Ocupacoes, *qrCOB, *Portador, *qrdccc, *Planos, *qrPlanoVenda, *Regiao, *Categ1,
        *Categ2, *Categ3, *TabParCli, *Vendedor, *Cfg, *qrAR, *qr_pgt, *qr_IBG, *Fidelizacao, *Desativa, *Municipios,
        *qr_IED;
    // The current-account tab's lists: the branches (TD_FIL) and the bearers a branch may
    // use (TD_COB with GERTIT 'T').
    TZQuery *qrFiliais, *qrPortadorFilial;
    // The vehicles tab's lists: types (TD_VTP), colours (TD_VCR) and states (TD_EST).
    TZQuery *qrTipoVeiculo, *qrCorVeiculo, *qrEstados;
    // The product classes of levels 1 to 4 (TD_CL1 to TD_CL4) for the agreements and bonus rules.
    TZQuery *qrClasse1, *qrClasse2, *qrClasse3, *qrClasse4;
    TZELVARUpdateSQL *UpdateCliente, *updspc, *upEnderecos, *UpdateRel, *updClienteTP, *updTPend, *upparentes,
        *upVeiculo, *updvei, *uplim, *updxc, *upLimXFil, *updoe, *updru, *updBonus, *upEndPref, *upDesCon,
        *up_clixfil, *up_cbp, *up_hre, *up_RFC, *upEnderecoLim;

    // The lists the window opens when it is created (in the order it opens them) and every
    // dataset tied to the partner.
    QList<TZQuery*> ListasDaJanela() const;
    QList<TZQuery*> DatasetsDoParceiro() const;
    void AbreListas();
    // Closes the lists and the partner datasets; the first failure is rethrown after all
    // were tried.
    void FechaTudo();

    // Reopens Clientes for the key; true when the partner exists.
    bool AbreCliente(const QString& filcli, const QString& codcli);
    // Reopens a partner dataset for the loaded key (parameters FILCLI and CODCLI).
    void Reabre(TZQuery* ds);
    QString FilialCarregada() const { return m_filcli; }
    QString CodigoCarregado() const { return m_codcli; }
    void DefineChave(const QString& filcli, const QString& codcli);

    // A text column of the configuration row (Cfg reopened when closed).
    QString ConfigTexto(const QString& coluna);
    // "F" when the credit score is on (ZV_CFG.CREDIT_SCORE 'T'), else "T".
    QString ValorEdicaoCredito();
    // VALOR1 and LIMPAR of the partner from the credit score; written only when EDICRE of
    // the loaded row is 'F'. Negative or missing results become 0.
    void AtualizaLimitesCreditScore(const QString& filcli, const QString& codcli);
    // Open credit-protection registrations of the partner (ZV_DEV, REGEXC null).
    int RegistrosSpcAbertos(const QString& filcli, const QString& codcli);
    // Whether a sale of the partner exists that is not cancelled.
    bool TemVendas(const QString& filcli, const QString& codcli);

    // Addresses. Open invoices billed to an address (ZV_VEN with NUMECF '000', FLGEST 'A',
    // TIPNOT 'F', FILCOB/ENDCOB the address).
    int FaturasAbertasEndereco(const QString& filcli, const QString& codcli, const QString& codfil, int numend);
    // The region whose CEP range holds the CEP (TD_REG): true with its code and name.
    bool RegiaoDoCep(const QString& cep, QVariant& codigo, QString& nome);
    // TIPLOG of ZV_LOG for the CEP followed by the street code (empty when none).
    QString TipoLogradouro(const QString& cep, const QString& codlog);
    // The municipality of the CEP (Municipios): false when no range holds it.
    bool MunicipioDoCep(const QString& cep);
    // Return-mail marks of TD_ARC: the code of a description (0 when none) and the
    // description of a code (empty when none).
    int CodigoMarcaAR(const QString& descricao);
    QString DescricaoMarcaAR(const QVariant& codigo);
    // qr_hre rebuilt for one address and opened.
    void AbreJanelasEntrega(const QString& filcli, const QString& codcli, const QString& filend, int numend);

    // Partner roles. Fills `mapa` from the database catalogue (one entry per constraint that maps all three
    // key columns, names cut to 10 characters, at most 60 entries) unless its first entry
    // already has its branch column.
    void MapeiaReferenciasPapel(QList<TReferenciaPapel>& mapa);
    // Whether the referencing table holds a row of the partner in that role.
    bool PapelMovimentado(const TReferenciaPapel& ref, const QString& filial, const QString& codigo, QChar letra);
    // Makes the partner's ZV_REL row of one role match `marcado` and writes it at once.
    void GravaPapel(bool marcado, const QString& filpar, const QString& codpar, QChar letra);

    // Checks of the save. The open bonus balance of the partner (ZV_BON launches not redeemed,
    // not older than DATA_BONUS and whose DATOPE + DIAS_BONUS days is today or later).
    double SaldoBonus(const QString& filcli, const QString& codcli);
    // Another partner that uses the alternative code, or the identification.
    bool CodigoAlternativoEmUso(const QString& codext, const QString& filcli, const QString& codcli);
    bool DocumentoEmUso(const QString& numdoc, const QString& filcli, const QString& codcli);
    // A partner other than the spouse (filcon, codcon) whose identification is the spouse's
    // document.
    bool DocumentoConjugeEmUso(const QString& doccon, const QString& filcon, const QString& codcon);
    // The name of a deactivation reason (TD_INA), empty when none.
    QString ObtemMotivoInativacao(int codigo);
    // USOEND and DUPEND of an address type.
    bool BuscaEnd(const QVariant& tipend, QString& usoend, QString& dupend);

    // What the save needs besides the datasets.
    struct TGravacao {
        bool novo = false;
        // The ten role boxes in the order of LetrasPapeis.
        QList<bool> papeis;
        // Removed current-account limits ("FILCLI|CODCLI|TIPCCC") and bearer rows
        // ("CODFIL|SEQUEN").
        QStringList limitesApagados, itensApagados;
        // Plates of other partners' vehicles that this partner took over.
        QStringList placasTransferidas;
        // Credit-protection counters in months (ATUMES, MORMES, CASMES, ANTMES); empty when the
        // partner is not a natural person.
        QList<int> mesesSpc;
        // A role write that fails is reported here and the save goes on.
        std::function<void(const Exception&)> erroPapel;
    };
    // Writes the partner and every pending row of its tabs in one transaction, in the order
    // the suite's readers rely on; on failure everything is rolled back, the rows stay
    // pending and the error is raised. After the commit the caches are marked applied.
    void GravaParceiroBanco(const TGravacao& g);

    // The duplicate-row check of the partner tabs, run after a row of `q` is posted. A row
    // without one of its key values or required values is reverted silently (false); a row
    // whose key values another row of the dataset also has is reverted after the message
    // `descricao` + " já existe! Será apagado." (false); true when the row stands. Reverting
    // drops a new row and puts back the values an edited row had before.
    bool VerificaRegistroDuplicado(TZQuery* q, const QStringList& chaves, const QStringList& obrigatorios,
                                   const QString& descricao);
    // Credit score: the partner's points in the view's order, the suggestions (qrSugestoes
    // reopened, column VALORES) and the open debt of a CPF (false when it has none).
    QList<TPontoCredito> PontosCreditScore(const QString& filcli, const QString& codcli);
    void AbreSugestoes(const QString& filcli, const QString& codcli);
    bool DividaCpf(const QString& numdoc, Currency& divida);

    // Contacts: the highest contact number of the partner (0 without contacts). Spouse: the
    // person type of a partner (FLGTIP as text, empty when it does not exist), the other
    // partners linked to a spouse ("NAME (branch-code)"), and qr_DadosCon opened on the
    // spouse (false when the spouse does not exist).
    int MaiorNumeroContato(const QString& filcli, const QString& codcli);
    QString TipoPessoaParceiro(const QString& filcli, const QString& codcli);
    QStringList OutrosComConjuge(const QString& filcon, const QString& codcon, const QString& filcli,
                                 const QString& codcli);
    bool AbreDadosConjuge(const QString& filcon, const QString& codcon);

    // Vehicles: the load lists (ZV_ROM) that use a plate, as "CODFIL/SEQUEN"; and
    // qrDinVei opened on the vehicle of a plate (false when none).
    QStringList RomaneiosDaPlaca(const QString& placa);
    bool AbreVeiculoDaPlaca(const QString& placa);

    // Agreements, links, references and the personalised tab (ZVDCDPARComplementos.cpp).
    // The grade item of a reference (TV_IPR): false when none has it.
    struct TItemReferencia {
        QString desmat, filmat, codmat;
        QVariant codcor, codtam;
    };
    bool ItemDaReferencia(const QString& referencia, TItemReferencia& item);
    // The name of a CNAE code (ZV_NAE), empty when none.
    QString NomeCNAE(const QString& codigo);
    // The highest credit-reference number of the partner (0 without references).
    int MaiorReferenciaCredito(const QString& filcli, const QString& codcli);
    // The installation's own columns of a personalised table (TP_CLI) besides the key columns.
    int ColunasPersonalizadas(const QString& tabela, const QStringList& chaves);
    // The characterisation attributes of one use ('C' partner, 'E' address).
    int AtributosCaracterizacao(const QString& uso);
    // The nickname of a user (empty when the user does not exist).
    QString ApelidoDoUsuario(const QString& filusu, const QString& codusu);

    // While a row is reverted: the after-post and before-delete rules stay out of the way.
    bool Revertendo() const { return m_revertendo; }

    // The window's "Cliente" box, set by the partner row's edit without its click rule.
    std::function<void(bool)> DefineCaixaCliente;

private:
    // The datasets, declared per group by the constructor.
    // The steps of GravaParceiroBanco, inside its transaction (ZVDGravaParceiro.cpp).
    struct TGravacaoBanco;
    void GravaVinculosConjuge(TGravacaoBanco& s);
    void PreparaLinhaParceiro(TGravacaoBanco& s);
    void GravaParceiroContatos(TGravacaoBanco& s);
    void GravaVeiculosSpc(TGravacaoBanco& s);
    void GravaPersonalizadosPapeis(TGravacaoBanco& s);
    void GravaLimitesContaCorrente(TGravacaoBanco& s);
    void GravaCreditoComplementos(TGravacaoBanco& s);
    void DeclaraParceiro();
    void DeclaraContatosVeiculos();
    void DeclaraContaCorrente();
    void DeclaraAbasComplementares();
    void DeclaraFinanceiro();
    void DeclaraAuxiliares();
    void DeclaraListas();
    TZQuery* Nova(const char* nome, const QStringList& sql, bool cache = false);
    TZELVARUpdateSQL* Atualizacao(TZQuery* ds, const QString& tabela, const QStringList& chaves,
                                  const QStringList& calculadas = QStringList());
    void RegrasDosDatasets();

    TZConnection* m_conexao;
    QString m_filcli;
    QString m_codcli;
    bool m_revertendo = false;
};

extern TdmParceiro* dmParceiro;
TdmParceiro* CriaDmParceiro();
