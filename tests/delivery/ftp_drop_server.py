"""An FTP server that drops the whole session in the middle of an upload.

Arguments: port user password root [drops] [nomlsd]. The first `drops` uploads
(all of them when drops is -1) lose their control and data connections after
the first chunk of data has arrived; later uploads go through normally. With
"nomlsd" the server does not know MLSD, as older servers do not.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

port, user, password, root = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
drops_left = [int(sys.argv[5]) if len(sys.argv) > 5 else 1]


class DroppingDTPHandler(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if self.receive and drops_left[0] != 0 and self.cmd_channel is not None:
            if drops_left[0] > 0:
                drops_left[0] -= 1
            self.cmd_channel.close()

    handle_read_event = handle_read  # the base class binds its own method here


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = DroppingDTPHandler
if "nomlsd" in sys.argv[6:]:
    handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
server = FTPServer(("127.0.0.1", port), handler)
server.serve_forever()
