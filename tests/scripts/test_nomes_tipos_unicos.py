#!/usr/bin/env python3
"""The type-name check of ./test: what it takes for a definition at namespace scope, what it
leaves out, and the clash it reports over a tree of files."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ.get("ZV_SCRIPTS", os.path.join(os.path.dirname(__file__), "../../scripts")))
import nomes_tipos_unicos as verificacao  # noqa: E402


def nomes(texto):
    return sorted(n for n, _ in verificacao.tipos_definidos(verificacao.limpa(texto)))


class TiposDefinidos(unittest.TestCase):
    def test_definicoes_no_escopo_de_namespace(self):
        casos = [
            ("class TA { int x; };", ["TA"]),
            ("struct TB final : public QObject { Q_OBJECT };", ["TB"]),
            ("class Q_DECL_EXPORT TC {};", ["TC"]),
            ("enum class TD : int { Um, Dois };", ["TD"]),
            ("enum TE { A, B };", ["TE"]),
            ("union TF { int a; float b; };", ["TF"]),
            ("template <class T, typename U> class TG { T t; };", ["TG"]),
            ("typedef struct { int a; } TH;", ["TH"]),
            ("typedef int (*TI)(int);", ["TI"]),
            ("typedef QList<int> TJ;", ["TJ"]),
            ("using TK = std::function<void()>;", ["TK"]),
            ("namespace Area { struct TL {}; namespace Sub { class TM {}; } }", ["Area::Sub::TM", "Area::TL"]),
            ('extern "C" { struct TN { int a; }; }', ["TN"]),
            ("Q_DECLARE_METATYPE(TX)\nclass TO {};", ["TO"]),
            ("class TP { struct Interno { int a; }; enum Tipo { X }; using Lista = QList<int>; };", ["TP"]),
        ]
        for texto, esperado in casos:
            with self.subTest(texto=texto):
                self.assertEqual(nomes(texto), esperado)

    def test_o_que_nao_define_um_nome_novo(self):
        casos = [
            "class TA; struct TB; enum class TC : int;",
            "namespace { struct TD { int a; }; }",
            "void f() { struct Local { int a; }; }",
            "template <> struct std::hash<TF> { size_t operator()(const TF&) const; };",
            "struct TG::Itens { int a; };",
            "using namespace std; using std::swap;",
            "// class TH {};\n/* struct TI {}; */ const char* t = \"class TJ {};\";",
            "#define DEFINE(x) struct x {};\nDEFINE(TK)",
        ]
        for texto in casos:
            with self.subTest(texto=texto):
                self.assertEqual(nomes(texto), [])


class ArvoreDeFontes(unittest.TestCase):
    def escreve(self, raiz, caminho, texto):
        completo = os.path.join(raiz, caminho)
        os.makedirs(os.path.dirname(completo), exist_ok=True)
        with open(completo, "w", encoding="utf-8") as f:
            f.write(texto)

    def executa(self, raiz):
        script = os.path.join(os.path.dirname(verificacao.__file__), "nomes_tipos_unicos.py")
        return subprocess.run([sys.executable, script, raiz], capture_output=True, text=True)

    def test_mesmo_nome_em_duas_areas_e_recusado(self):
        with tempfile.TemporaryDirectory() as raiz:
            self.escreve(raiz, "src/fiscal/Calculo.h", "class TDados { public: ~TDados(); double v; };\nclass TSoAqui {};")
            self.escreve(raiz, "src/receipt/Verifica.h", "class TDados;\nstruct TDados { QString texto; };")
            self.escreve(raiz, "src/receipt/Verifica.cpp", '#include "Verifica.h"\nnamespace { struct TSoAqui {}; }')
            self.escreve(raiz, "src/stock/Outro.h", "namespace Estoque { struct TDados {}; }")
            r = self.executa(raiz)
        self.assertEqual(r.returncode, 1)
        self.assertIn("  TDados\n    src/fiscal/Calculo.h:1\n    src/receipt/Verifica.h:2\n", r.stderr)
        self.assertNotIn("TSoAqui", r.stderr)
        self.assertNotIn("Estoque::TDados", r.stderr)

    def test_nomes_unicos_passam(self):
        with tempfile.TemporaryDirectory() as raiz:
            self.escreve(raiz, "src/a/A.h", "struct TA {};")
            self.escreve(raiz, "src/b/B.h", "struct TA;\nstruct TB { TA* a; };")
            r = self.executa(raiz)
        self.assertEqual((r.returncode, r.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
