#!/usr/bin/env python3
"""fixture_compositor.py SOCKET HOW - a Wayland compositor that offers
everything a client needs to pick it (wl_compositor, wl_shm, xdg_wm_base and
one 640 x 480 output... or larger, below), answers every round trip, and then
does what no real compositor can be made to do on demand. At the first other
request (the window being made) it refuses it with a protocol error on
xdg_wm_base (HOW = refuse) or closes the connection (HOW = vanish). With HOW
= bounds:WxH:OUTPUT_WxH it is an xdg-shell 4 compositor with an output of
OUTPUT_WxH that draws windows' frames (xdg-decoration), says windows have
W x H (xdg_toplevel.configure_bounds) and leaves their size to them: it prints the size of the first buffer the client
makes, then closes. With HOW = silent it accepts the connection and never
answers at all, as a compositor that hangs; with HOW = unconfigured it
answers everything but never configures the window. Serves one client, then ends."""
import os
import socket
import struct
import sys

path, how = sys.argv[1], sys.argv[2]
bounds = output = None
if how.startswith("bounds:"):
    bounds, output = [tuple(int(n) for n in part.split("x")) for part in how.split(":")[1:]]
elif how == "unconfigured":  # as a bounds compositor, without the configure
    bounds, output = (640, 480), (640, 480)
GLOBALS = [(1, "wl_compositor", 4), (2, "wl_shm", 1), (3, "xdg_wm_base", 4 if bounds else 3), (4, "wl_output", 3)]
if bounds:  # frames drawn by the compositor, as KDE Plasma and sway draw them
    GLOBALS.append((5, "zxdg_decoration_manager_v1", 1))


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
    if how == "silent":  # what the client sends is read, and nothing said
        while client.recv(4096):
            pass
        return
    bound = {}  # global name -> the client's object id
    registry = None
    xdg_surface = toplevel = None
    pools = set()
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
                    width, height = output or (640, 480)
                    client.sendall(event(new_id, 0, geometry) + event(new_id, 1, struct.pack("<Iiii", 1, width, height, 60000))
                                   + event(new_id, 2))
            elif bounds and obj == bound[3] and opcode == 2:  # xdg_wm_base.get_xdg_surface
                xdg_surface = struct.unpack_from("<I", body)[0]
            elif bounds and obj == xdg_surface and opcode == 1:  # xdg_surface.get_toplevel
                toplevel = struct.unpack_from("<I", body)[0]
            elif bounds and opcode == 6 and toplevel and xdg_surface and how != "unconfigured":  # the first configure
                client.sendall(event(toplevel, 2, struct.pack("<ii", *bounds)) + event(toplevel, 0, struct.pack("<iiI", 0, 0, 0))
                               + event(xdg_surface, 0, struct.pack("<I", 1)))
                toplevel = None
            elif bounds and obj == bound[2] and opcode == 0:  # wl_shm.create_pool (its fd dropped)
                pools.add(struct.unpack_from("<I", body)[0])
            elif bounds and obj in pools and opcode == 0:  # wl_shm_pool.create_buffer
                _, _, width, height, _, _ = struct.unpack_from("<IiiiiI", body)
                print(f"{width}x{height}", flush=True)
                client.close()
                return
            elif bounds:
                pass  # anything else the window does: taken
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
