#!/usr/bin/env python3
"""Fails when two files under src/ define the same type name at namespace scope.

The program links every library into one binary: two different types of one name (a class,
struct, union or enum, or a typedef / using alias) make the linker keep one set of their
inline members (constructors, destructors, copies) for both, and the program crashes where
each area's own tests pass. Forward declarations, nested types, types in anonymous
namespaces and template specialisations are not definitions of a new name and are left out.
Sources are read as well as headers: a helper type a source defines outside an anonymous
namespace clashes just the same.

Usage: scripts/nomes_tipos_unicos.py [root]   (root: the checkout, default the script's parent)
Exit code 0 when every name is unique, 1 with the list of clashes otherwise.
"""
import os
import re
import sys
from collections import defaultdict

CHAVES_CLASSE = {"class", "struct", "union", "enum"}
# Identifiers, "::", the "" that stands for a string literal, any other character.
TOKEN = re.compile(r'[A-Za-z_]\w*|::|""|\S')


def limpa(texto):
    """The text without comments, string and character literals and preprocessor lines;
    line breaks are kept so that line numbers stay right."""
    saida = []
    i, n = 0, len(texto)
    inicio_linha = True
    while i < n:
        c = texto[i]
        if inicio_linha and c in " \t":
            saida.append(c)
            i += 1
            continue
        if inicio_linha and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and texto[i] != "\n":
                if texto[i] == "\\" and i + 1 < n and texto[i + 1] == "\n":
                    saida.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        inicio_linha = False
        if texto.startswith("//", i):
            while i < n and texto[i] != "\n":
                i += 1
            continue
        if texto.startswith("/*", i):
            fim = texto.find("*/", i + 2)
            fim = n if fim < 0 else fim + 2
            saida.append("\n" * texto.count("\n", i, fim))
            i = fim
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', texto[i:i + 40])
        if m:
            fecho = ")" + m.group(1) + '"'
            fim = texto.find(fecho, i + m.end())
            fim = n if fim < 0 else fim + len(fecho)
            saida.append(' "" ' + "\n" * texto.count("\n", i, fim))
            i = fim
            continue
        if c in "\"'":
            j = i + 1
            while j < n and texto[j] != c and texto[j] != "\n":
                j += 2 if texto[j] == "\\" else 1
            saida.append(' "" ' if c == '"' else " 0 ")
            i = j + 1
            continue
        if c == "\n":
            inicio_linha = True
        saida.append(c)
        i += 1
    return "".join(saida)


def tokens(texto):
    linha = 1
    pos = 0
    for m in TOKEN.finditer(texto):
        linha += texto.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(0), linha


def sem_prefixo_template(declaracao):
    """The declaration without its leading template<...> heads."""
    i = 0
    while i < len(declaracao) and declaracao[i][0] == "template":
        i += 1
        if i < len(declaracao) and declaracao[i][0] == "<":
            profundidade = 0
            while i < len(declaracao):
                t = declaracao[i][0]
                if t == "<":
                    profundidade += 1
                elif t == ">":
                    profundidade -= 1
                    if profundidade == 0:
                        i += 1
                        break
                i += 1
    return declaracao[i:]


def fora_de_parenteses(declaracao):
    """The tokens of the declaration that are not inside parentheses (macro calls that end
    without a semicolon, attributes)."""
    profundidade = 0
    for t, linha in declaracao:
        if t == "(":
            profundidade += 1
        elif t == ")":
            profundidade -= 1
        elif profundidade == 0:
            yield t, linha


def nome_classe(declaracao):
    """Name and line of the class, struct, union or enum that the declaration (the tokens up
    to its opening brace) defines; None for anything else."""
    resto = list(fora_de_parenteses(sem_prefixo_template(declaracao)))
    for k, (t, _) in enumerate(resto):
        if t in CHAVES_CLASSE:
            break
    else:
        return None
    if resto[0][0] in ("typedef",) and k != 1:
        return None
    nomes = []
    for t, linha in resto[k + 1:]:
        if t in (":", "{"):
            break
        if t in ("<", "::"):
            return None  # a specialisation or a member of another scope
        if t in ("class", "struct", "final", "alignas", "[", "]"):
            continue
        if re.match(r"[A-Za-z_]\w*$", t):
            nomes.append((t, linha))
        else:
            return None
    return nomes[-1] if nomes else None


def nome_alias(declaracao):
    """Name and line of the typedef or using alias that the declaration (tokens up to its
    semicolon) defines; None for anything else."""
    resto = list(fora_de_parenteses(sem_prefixo_template(declaracao)))
    for k, (t, _) in enumerate(resto):
        if t == "using":
            if k + 2 < len(resto) and resto[k + 2][0] == "=" and re.match(r"[A-Za-z_]\w*$", resto[k + 1][0]):
                return resto[k + 1]
            return None
        if t == "typedef":
            todos = sem_prefixo_template(declaracao)
            # typedef R (*Nome)(...);
            for a, b, c in zip(todos, todos[1:], todos[2:]):
                if a[0] == "(" and b[0] == "*" and re.match(r"[A-Za-z_]\w*$", c[0]):
                    return c
            idents = [x for x in resto[k + 1:] if re.match(r"[A-Za-z_]\w*$", x[0])]
            return idents[-1] if idents else None
    return None


def tipos_definidos(texto):
    """(qualified name, line) of every type the cleaned text defines at namespace scope."""
    achados = []
    pilha = []
    declaracao = []
    definiu_classe = False

    def em_namespace():
        return all(p is not None for p in pilha)

    def qualifica(nome):
        partes = [p for p in pilha if p]
        return "::".join(partes + [nome])

    for t, linha in tokens(texto):
        if not em_namespace():
            if t == "{":
                pilha.append(None)
            elif t == "}":
                pilha.pop()
                if em_namespace():
                    declaracao.append(("{}", linha))
            continue
        if t == ";":
            if not definiu_classe or (declaracao and declaracao[0][0] == "typedef"):
                alias = nome_alias(declaracao)
                if alias:
                    achados.append((qualifica(alias[0]), alias[1]))
            declaracao, definiu_classe = [], False
            continue
        if t == "}":
            if pilha:
                pilha.pop()
            declaracao, definiu_classe = [], False
            continue
        if t != "{":
            declaracao.append((t, linha))
            continue
        palavras = [d[0] for d in declaracao]
        if palavras[:1] == ["namespace"] or palavras[:2] == ["inline", "namespace"]:
            nome = "".join(palavras[palavras.index("namespace") + 1:])
            pilha.append(nome if nome else None)
            declaracao = []
        elif palavras[:2] == ["extern", '""']:
            pilha.append("")
            declaracao = []
        else:
            classe = nome_classe(declaracao)
            if classe:
                achados.append((qualifica(classe[0]), classe[1]))
                definiu_classe = True
            pilha.append(None)
    return achados


def main():
    raiz = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    definicoes = defaultdict(list)
    for pasta, _, arquivos in os.walk(os.path.join(raiz, "src")):
        for a in sorted(arquivos):
            if not a.endswith((".h", ".hpp", ".cpp")):
                continue
            caminho = os.path.join(pasta, a)
            relativo = os.path.relpath(caminho, raiz)
            for nome, linha in tipos_definidos(limpa(open(caminho, encoding="utf-8", errors="replace").read())):
                definicoes[nome].append((relativo, linha))
    conflitos = {}
    for nome, lugares in definicoes.items():
        if len({arquivo for arquivo, _ in lugares}) > 1:
            conflitos[nome] = lugares
    if not conflitos:
        return 0
    print("Type names defined in more than one file under src/ (the program links them all;", file=sys.stderr)
    print("give each type a name of its own or put it in its area's namespace):", file=sys.stderr)
    for nome in sorted(conflitos):
        print(f"  {nome}", file=sys.stderr)
        for arquivo, linha in sorted(conflitos[nome]):
            print(f"    {arquivo}:{linha}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
