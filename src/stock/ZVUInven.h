#pragma once
// Rules of the inventory counts, free of windows and of the database:
//
//   ContagemEfetiva / DiferencaCarga / DiferencaEdicao
//       the effective count of an item is the first non-empty of CONULT, CONQUA, CONTER,
//       CONSEG, CONPRI; its difference is that count minus the book quantity (empty values
//       as zero). When all five counts are empty the load (and the apply) take CONPRI as
//       zero, so an item nobody counted has minus its book quantity; the grid's edit of the
//       last count makes it 0 instead. Both readings are kept on purpose.
//   SequenciaInventario   "53" -> "        53" (10 characters, right-aligned).
//   DocumentoInventario   ("001", "        53") -> "001/53", the DOCUME of the stock entries.
//   TLayoutColetor / LeLinhaColetor
//       one line of a collector file cut into reference and quantity by the layout (fixed
//       width, 1-based inclusive positions; or delimited by a character code, no quoting),
//       the leading-zeros rule, implied decimals and the comma rules; the quantity must end
//       as digits with an optional point (a sign allowed), else the line is refused.
//   LinhasDoArquivo       the readings of a file: header and footer lines dropped.
//   LinhaExportacao       a reference for the collectors: padded with "0" on the left to 13,
//                         a longer one cut to 13 (and counted as modified).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct TContagens {
    QVariant CONPRI, CONSEG, CONTER, CONQUA, CONULT;
};

std::optional<double> ContagemEfetiva(const TContagens& c);
double DiferencaCarga(const TContagens& c, const QVariant& qtdest);
double DiferencaEdicao(const TContagens& c, const QVariant& qtdest);

QString SequenciaInventario(const QString& sequencia);
QString DocumentoInventario(const QString& codfil, const QString& sequen);

// A flag of the layouts reads as true when its first character is T, t, Y or y.
bool FlagLayoutVerdadeira(const QString& valor);

struct TLayoutColetor {
    int codigo = 0;
    QString nome;
    int delimitador = 0;  // character code; 0 for a fixed-width layout
    int iniRef = 0, fimRef = 0, iniQtd = 0, fimQtd = 0;
    int colRef = 0, colQtd = 0;
    bool cabecalho = false, rodape = false;
    QString sepDec;
    int qtdDec = 0;
    bool zerosEsquerda = false;
    bool Delimitado() const { return delimitador > 0; }
};

struct TLeituraColetor {
    QString referencia;
    QString quantidade;  // digits with an optional point, as it goes to the database
};

// Raises Exception with the reason when the line cannot be read.
TLeituraColetor LeLinhaColetor(const TLayoutColetor& layout, const QString& linha);
// The lines of a file's text that are readings (CR LF or LF line ends).
QStringList LinhasDoArquivo(const TLayoutColetor& layout, const QString& texto);

// The line written for one exported reference; `modificada` tells whether it was cut.
QString LinhaExportacao(const QString& referencia, bool& modificada);
