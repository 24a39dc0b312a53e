#!/usr/bin/python3
"""Checks the statements `zunedi-cli sql TYPE --engine sqlserver` prints.

Reads the blocks ("-- N valores", the statement, ";;") from standard input
(with --go: the statements of `zunedi-cli sql setup`, separated by GO lines)
and, for each statement: parses it with sqlglot's T-SQL dialect, refuses
constructs SQL Server does not have, and compares its "?" with the number of
values the program bound. Prints one line per fault; exits 1 when any.
"""
import re
import sys

import sqlglot

PROIBIDOS = [
    (r"\bLIMIT\b", "LIMIT"),
    (r"\|\|", "||"),
    (r"\bIFNULL\s*\(", "IFNULL"),
    (r"\bGROUP_CONCAT\s*\(", "GROUP_CONCAT"),
    (r"\bAUTOINCREMENT\b", "AUTOINCREMENT"),
    (r"\bINSERT\s+OR\b", "INSERT OR"),
    (r"\bPRAGMA\b", "PRAGMA"),
    (r"\bjulianday\s*\(", "julianday"),
    (r"\bstrftime\s*\(", "strftime"),
    (r"\bdate\s*\(", "date("),
    (r"\bCREATE\s+(?:UNIQUE\s+)?(?:TABLE|INDEX|VIEW)\s+IF\s+NOT\s+EXISTS\b", "CREATE ... IF NOT EXISTS"),
    (r"\bCREATE\s+TABLE\s+\S+\s+AS\s+SELECT\b", "CREATE TABLE ... AS SELECT"),
]


def sem_literais(sql):
    """The statement with string literals and quoted names blanked out."""
    return re.sub(r"N?'(?:[^']|'')*'|\"[^\"]*\"|\[[^\]]*\]", "''", sql)


INSTRUCOES = re.compile(r"\b(CREATE|DROP|ALTER|INSERT|UPDATE|DELETE|SELECT)\b", re.I)


def partes_para_analise(sql):
    """T-SQL's IF, which sqlglot does not read, split into its condition (as a
    WHERE clause) and the statement it guards."""
    if not re.match(r"\s*IF\b", sql, re.I):
        return [sql]
    corpo = sql[re.match(r"\s*IF\b", sql, re.I).end():]
    nivel = 0
    for i, c in enumerate(corpo):
        nivel += {"(": 1, ")": -1}.get(c, 0)
        if nivel == 0 and INSTRUCOES.match(corpo, i) and (i == 0 or not corpo[i - 1].isalnum()):
            condicao = corpo[:i]
            return ["SELECT 1 WHERE " + condicao] + partes_para_analise(corpo[i:])
    return [sql]


def main():
    texto = sys.stdin.read()
    falhas = []
    if "--go" in sys.argv:
        # A script for sqlcmd: statements separated by GO lines, no values.
        texto = "".join("-- 0 valores\n" + b.strip("\n") + "\n;;\n"
                        for b in re.split(r"^GO$", texto, flags=re.M) if b.strip())
    blocos = [b.strip("\n") for b in texto.split("\n;;\n") if b.strip()]
    if not blocos:
        falhas.append("nenhuma instrução")
    for bloco in blocos:
        linhas = bloco.split("\n")
        m = re.fullmatch(r"-- (\d+) valores", linhas[0])
        if not m:
            falhas.append("bloco sem contagem de valores: " + linhas[0][:80])
            continue
        sql = "\n".join(linhas[1:])
        nome = " ".join(sql.split())[:100]
        limpo = sem_literais(sql)
        for padrao, construcao in PROIBIDOS:
            if re.search(padrao, limpo, re.I):
                falhas.append(f"{construcao} não existe em SQL Server: {nome}")
        marcas = limpo.count("?")
        if marcas != int(m.group(1)):
            falhas.append(f"{marcas} '?' para {m.group(1)} valores: {nome}")
        for parte in partes_para_analise(sql):
            try:
                sqlglot.parse(parte, read="tsql")
            except Exception as e:  # sqlglot raises several error types
                falhas.append(f"T-SQL inválido ({str(e).splitlines()[0]}): {nome}")
    for f in falhas:
        print(f)
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
