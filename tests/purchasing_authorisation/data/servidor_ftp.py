#!/usr/bin/python3
# A small FTP server of the tests: one user (user, password, home folder given on the
# command line), on 127.0.0.1 and a free port, printed as "PORTA <n>" once listening. Every
# command received is appended to <home>/../comandos.log, one per line (the password of PASS
# written as "***"). An optional fourth argument delays the answer to each upload (STOR)
# by that many seconds: a slow server.
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

usuario, senha, raiz = sys.argv[1], sys.argv[2], sys.argv[3]
atraso = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
registro = os.path.join(os.path.dirname(os.path.abspath(raiz)), "comandos.log")


class Registrador(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(registro, "a", encoding="utf-8") as f:
            f.write(("PASS ***" if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_STOR(self, file, mode="w"):
        if atraso > 0:
            time.sleep(atraso)
        return super().ftp_STOR(file, mode)

    # The suppliers' servers run "SITE EXEC <program> <argument>" after each upload.
    proto_cmds = dict(FTPHandler.proto_cmds)
    proto_cmds["SITE EXEC"] = dict(perm=None, auth=True, arg=True, help="Syntax: SITE EXEC <SP> command.")

    def ftp_SITE_EXEC(self, line):
        self.respond("200 SITE executado.")


autorizacoes = DummyAuthorizer()
autorizacoes.add_user(usuario, senha, raiz, perm="elradfmwMT")
Registrador.authorizer = autorizacoes
servidor = FTPServer(("127.0.0.1", 0), Registrador)
print("PORTA %d" % servidor.socket.getsockname()[1], flush=True)
servidor.serve_forever()
