#!/usr/bin/env python3
"""Lists the functions of src/ longer than a limit (default 100 lines), longest first.

    scripts/tamanho_funcoes.py [--limite N] [pastas...]

A function is a body opened at namespace level: its lines run from the line of its
signature's name to its closing brace. Comments and strings are skipped when braces are
counted. Class bodies are looked into, so inline member functions count as well.
"""
import argparse
import pathlib
import re
import sys

ABRE_ESCOPO = re.compile(r'\b(namespace|class|struct|union|enum)\b[^;()]*$|extern\s+"C"\s*$')


def sem_comentarios(texto):
    """The text with comments, strings and character literals blanked, lines kept."""
    saida = []
    i, n = 0, len(texto)
    while i < n:
        c = texto[i]
        if texto.startswith('//', i):
            j = texto.find('\n', i)
            j = n if j < 0 else j
            saida.append(' ' * (j - i))
            i = j
        elif texto.startswith('/*', i):
            j = texto.find('*/', i + 2)
            j = n if j < 0 else j + 2
            saida.append(''.join(ch if ch == '\n' else ' ' for ch in texto[i:j]))
            i = j
        elif texto.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', texto[i:])
            if not m:
                saida.append(c)
                i += 1
                continue
            fim = ')' + m.group(1) + '"'
            j = texto.find(fim, i + m.end())
            j = n if j < 0 else j + len(fim)
            saida.append(''.join(ch if ch == '\n' else ' ' for ch in texto[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and texto[j] != c and texto[j] != '\n':
                j += 2 if texto[j] == '\\' else 1
            j = min(j + 1, n)
            saida.append(' ' * (j - i))
            i = j
        else:
            saida.append(c)
            i += 1
    return ''.join(saida)


def funcoes(caminho):
    texto = sem_comentarios(caminho.read_text(encoding='utf-8', errors='replace'))
    pilha = []  # one entry per open brace: 'escopo' or ('funcao', name, first line)
    inicio_trecho = 0
    linha = 1
    for i, c in enumerate(texto):
        if c == '\n':
            linha += 1
        elif c == '{':
            trecho = texto[inicio_trecho:i]
            dentro_funcao = any(isinstance(p, tuple) for p in pilha)
            if dentro_funcao:
                pilha.append('bloco')
            elif ABRE_ESCOPO.search(trecho.strip().split(';')[-1]) and '(' not in trecho.split(';')[-1].split('=')[0][-200:].split(')')[-1]:
                pilha.append('escopo')
            elif ')' in trecho or re.search(r'\)\s*(const|noexcept|override|final|\s|->[^{]*)*$', trecho):
                ultimo = trecho.split(';')[-1].split('}')[-1]
                m = re.search(r'([~\w:<>]+)\s*\(', ultimo)
                nome = m.group(1) if m else '?'
                primeira = linha - ultimo.rstrip().count('\n') + (len(ultimo) - len(ultimo.lstrip()) and ultimo[:len(ultimo) - len(ultimo.lstrip())].count('\n'))
                pilha.append(('funcao', nome, max(primeira, 1)))
            else:
                pilha.append('escopo')  # initialiser lists of tables, enums...
            inicio_trecho = i + 1
        elif c == '}':
            if pilha:
                topo = pilha.pop()
                if isinstance(topo, tuple):
                    yield topo[1], topo[2], linha - topo[2] + 1
            inicio_trecho = i + 1
        elif c == ';' and not any(isinstance(p, tuple) for p in pilha):
            inicio_trecho = i + 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--limite', type=int, default=100)
    ap.add_argument('pastas', nargs='*', default=['src'])
    args = ap.parse_args()
    achadas = []
    for pasta in args.pastas:
        for arq in sorted(pathlib.Path(pasta).rglob('*')):
            if arq.suffix in ('.cpp', '.h', '.hpp', '.cc'):
                for nome, inicio, tam in funcoes(arq):
                    if tam > args.limite:
                        achadas.append((tam, f'{arq}:{inicio}', nome))
    for tam, onde, nome in sorted(achadas, reverse=True):
        print(f'{tam:6d}  {nome}  {onde}')
    print(f'{len(achadas)} functions over {args.limite} lines', file=sys.stderr)


if __name__ == '__main__':
    main()
