// TdmProduto: the suppliers of the grade items, their purchase references and the cascade
// of supplier discounts.
#include "ZVDCDPRO.h"

#include "ZVUDataSet.h"

#include <algorithm>

// The three values together pick the row. The first match supplies both names, and no match gives
// a pair of empty strings.
QPair<QString, QString> TdmProduto::NomesProvedor(const QString& filial, const QString& codigo, const QString& tipo)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT NOMCLI, ULTNOM FROM TV_PVD WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND TIPPAR = :TIPPAR"));
    q.ParamByName(QStringLiteral("FILCLI")).SetAsString(filial);
    q.ParamByName(QStringLiteral("CODCLI")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("TIPPAR")).SetAsString(tipo);
    q.Open();
    if (q.IsEmpty())
        return {};
    return {q.FieldByName(QStringLiteral("NOMCLI")).AsString(), q.FieldByName(QStringLiteral("ULTNOM")).AsString()};
}

void TdmProduto::FiltraDescontos(const QVariant& codcor, const QVariant& codtam, const QString& filfor, const QString& codfor)
{
    if (!Descontos->Active())
        return;
    const QString cor = codcor.toString().trimmed(), tam = codtam.toString().trimmed();
    // An incomplete grade item owns no discounts, so the filter rejects every record instead of
    // letting those of other items show.
    if (cor.isEmpty() || tam.isEmpty()) {
        Descontos->OnFilterRecord = [](TZQuery&) { return false; };
    } else {
        // The filter outlives this call, so it keeps its own copy of the product key. A later
        // change of product takes effect only when the filter is set again.
        const QString filmat = m_filmat, codmat = m_codmat;
        Descontos->OnFilterRecord = [=](TZQuery& q) {
            const auto t = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
            return t("FILMAT") == filmat && t("CODMAT") == codmat && t("CODCOR").trimmed() == cor && t("CODTAM").trimmed() == tam
                && t("FILFOR") == filfor && t("CODFOR") == codfor;
        };
    }
    Descontos->SetFiltered(true);
    Descontos->Refiltra();
}

// Numbers the discounts through the whole product: each reference in turn narrows Descontos
// through FiltraDescontos, while one counter runs on across all of them.
void TdmProduto::RenumeraDescontos()
{
    if (!Descontos->Active() || !RefCompra->Active())
        return;
    // An edit in progress is settled while BeforePost is still attached, so it goes through its
    // normal checks.
    Descontos->CheckBrowseMode();
    // FiltraDescontos replaces the filter for each reference, so the present one is kept for
    // restaura. BeforePost is detached so that the renumbering posts do not run it.
    auto antesGravar = Descontos->BeforePost;
    auto filtro = Descontos->OnFilterRecord;
    const bool filtrado = Descontos->Filtered();
    Descontos->BeforePost = nullptr;
    Descontos->DisableControls();
    RefCompra->DisableControls();
    const TZBookmark marcaRef = RefCompra->GetBookmark();
    const auto restaura = [&] {
        Descontos->BeforePost = antesGravar;
        Descontos->OnFilterRecord = filtro;
        Descontos->SetFiltered(filtrado);
        Descontos->EnableControls();
        if (RefCompra->BookmarkValid(marcaRef))
            RefCompra->GotoBookmark(marcaRef);
        RefCompra->EnableControls();
    };
    try {
        m_contadorDescontos = 0;
        for (RefCompra->First(); !RefCompra->Eof(); RefCompra->Next()) {
            const auto r = [this](const char* c) { return RefCompra->FieldByName(QString::fromLatin1(c)); };
            FiltraDescontos(r("CODCOR").Value(), r("CODTAM").Value(), r("FILFOR").AsString(), r("CODFOR").AsString());
            // Its discounts in their order, numbered on from the last reference.
            QList<QPair<double, int>> ordem;
            int i = 0;
            for (Descontos->First(); !Descontos->Eof(); Descontos->Next())
                ordem << qMakePair(Descontos->FieldByName(QStringLiteral("NUMDES")).AsFloat(), i++);
            std::stable_sort(ordem.begin(), ordem.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Indexed by record position, not by rank. Records read with NUMDES 5, 2, 9 sort to
            // positions 1, 0, 2, so numbers drawn as 1, 2, 3 land as 2, 1, 3. Equal values keep
            // their record order through the stable sort.
            QList<int> numeros(ordem.size());
            for (const auto& [numdes, posicao] : ordem)
                numeros[posicao] = ProximoDesconto();
            i = 0;
            for (Descontos->First(); !Descontos->Eof(); Descontos->Next()) {
                TZField& n = Descontos->FieldByName(QStringLiteral("NUMDES"));
                const bool somenteLeitura = n.ReadOnly;
                n.ReadOnly = false;
                // A record that already has its number is not posted, so it gains no needless
                // change.
                if (n.AsInteger() != numeros[i]) {
                    Descontos->Edit();
                    n.SetValue(numeros[i]);
                    Descontos->Post();
                }
                n.ReadOnly = somenteLeitura;
                ++i;
            }
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}
