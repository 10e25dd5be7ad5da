#!/usr/bin/env python3
"""refusing_compositor.py SOCKET HOW - a Wayland compositor that offers
everything a client needs to pick it (wl_compositor, wl_shm, xdg_wm_base and
one 640 x 480 output), answers every round trip, and then, at the first other
request (the window being made), either refuses it with a protocol error on
xdg_wm_base (HOW = refuse) or closes the connection (HOW = vanish). Serves
one client, then ends. The failure no real compositor can be made to show on
demand: a client chose it, and its window could not be opened."""
import os
import socket
import struct
import sys

path, how = sys.argv[1], sys.argv[2]
GLOBALS = [(1, "wl_compositor", 4), (2, "wl_shm", 1), (3, "xdg_wm_base", 3), (4, "wl_output", 3)]


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def event(obj, opcode, body=b""):
    return struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body


def main():
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(1)
    client, _ = server.accept()
    bound = {}  # global name -> the client's object id
    registry = None
    pending = b""
    while True:
        data = client.recv(4096)
        if not data:
            return
        pending += data
        while len(pending) >= 8:
            obj, word = struct.unpack_from("<II", pending)
            size, opcode = word >> 16, word & 0xFFFF
            if size < 8 or len(pending) < size:
                break
            body, pending = pending[8:size], pending[size:]
            if obj == 1 and opcode == 1:  # wl_display.get_registry
                registry = struct.unpack_from("<I", body)[0]
                for name, interface, version in GLOBALS:
                    client.sendall(event(registry, 0, struct.pack("<I", name) + string(interface) + struct.pack("<I", version)))
            elif obj == 1 and opcode == 0:  # wl_display.sync: done, and the id freed
                callback = struct.unpack_from("<I", body)[0]
                client.sendall(event(callback, 0, struct.pack("<I", 0)) + event(1, 1, struct.pack("<I", callback)))
            elif obj == registry and opcode == 0:  # wl_registry.bind
                name, length = struct.unpack_from("<II", body)
                offset = 8 + length + (-length % 4)
                new_id = struct.unpack_from("<I", body, offset + 4)[0]
                bound[name] = new_id
                if name == 4:  # the output: where it is, its mode, done
                    geometry = struct.pack("<iiiii", 0, 0, 0, 0, 0) + string("fake") + string("output") + struct.pack("<i", 0)
                    client.sendall(event(new_id, 0, geometry) + event(new_id, 1, struct.pack("<Iiii", 1, 640, 480, 60000))
                                   + event(new_id, 2))
            else:  # the window being made
                if how == "refuse":
                    # As libwayland's servers do: the error sent, what the
                    # client still writes is read and dropped until it goes.
                    client.sendall(event(1, 0, struct.pack("<II", bound[3], 0) + string("no windows here")))
                    while client.recv(4096):
                        pass
                client.close()
                return


main()
