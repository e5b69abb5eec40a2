#!/usr/bin/env python3
"""The simulator's VXI-11 side against a stock client, pyvisa-py:

- its own portmapper answers look-ups over UDP and TCP (pyvisa-py's RPC classes, aimed at the
  port vna-sim prints);
- with the system's portmapper (rpcbind) running, vna-sim registers its core channel there, so
  that pyvisa-py's TCPIP::127.0.0.1::inst0::INSTR (which asks port 111) reaches it, and
  withdraws it when it ends, also when a signal ends it;
- over that link, the IEEE 488.2 status, the byte order of binary blocks and numbers with
  units.

Neither the simulator nor the client needs root: run as root, both run as "nobody". When
rpcbind does not run, the test starts it if it may (as root) and stops it again; otherwise,
and without pyvisa-py, it says why and ends with 77 (skipped).

    vxi11_stock_client.py VNA_SIM
"""
import os
import pwd
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

SKIP = 77
CORE, CORE_VERSION, TCP, UDP = 0x0607AF, 1, 6, 17
RPCBIND_SOCKET = "/var/run/rpcbind.sock"


def skip(why):
    print(f"SKIPPED: {why}", flush=True)
    sys.exit(SKIP)


try:
    import pyvisa
    from pyvisa_py.protocols import rpc
except ImportError:
    skip("pyvisa-py is not installed (Debian: python3-pyvisa-py)")


def portmapper_runs():
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(RPCBIND_SOCKET)
        return True
    except OSError:
        return False
    finally:
        s.close()


def unprivileged():
    """A pre-exec step that drops root, or None when not root."""
    if os.geteuid() != 0:
        return None
    nobody = pwd.getpwnam("nobody")

    def drop():
        os.setgid(nobody.pw_gid)
        os.setgroups([])
        os.setuid(nobody.pw_uid)
    return drop


class Simulator:
    def __init__(self, program, identification):
        self.process = subprocess.Popen(
            [program, "--identification", identification], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            preexec_fn=unprivileged(), cwd="/")
        ports = {}
        for _ in range(3):
            name, port = self.process.stdout.readline().split()
            ports[name] = int(port)
        self.vxi11 = ports["VXI11"]
        # The registration's line comes before the ports, when there is a portmapper.
        self.said = ""
        if select.select([self.process.stderr], [], [], 0.5)[0]:
            self.said = self.process.stderr.readline().strip()

    def stop(self):
        self.process.stdin.close()
        return self.process.wait(timeout=20)


class SimPortMapperUdp(rpc.PartialPortMapperClient, rpc.RawUDPClient):
    def __init__(self, port):
        rpc.RawUDPClient.__init__(self, "127.0.0.1", rpc.PMAP_PROG, rpc.PMAP_VERS, port)
        rpc.PartialPortMapperClient.__init__(self)


class SimPortMapperTcp(rpc.PartialPortMapperClient, rpc.RawTCPClient):
    def __init__(self, port):
        rpc.RawTCPClient.__init__(self, "127.0.0.1", rpc.PMAP_PROG, rpc.PMAP_VERS, port)
        rpc.PartialPortMapperClient.__init__(self)


def system_port():
    """The core channel's TCP port in the system's portmapper, 0 when it has none."""
    pmap = rpc.TCPPortMapperClient("127.0.0.1")
    try:
        return pmap.get_port((CORE, CORE_VERSION, TCP, 0))
    finally:
        pmap.close()


failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: {got!r}, expected {expected!r}")


def own_portmapper(program):
    sim = Simulator(program, "Trekla,T4428W,OWNPMAP,1.0")
    try:
        for name, client in (("UDP", SimPortMapperUdp), ("TCP", SimPortMapperTcp)):
            pmap = client(sim.vxi11)
            check(f"own portmapper over {name}, core channel",
                  pmap.get_port((CORE, CORE_VERSION, TCP, 0)), sim.vxi11)
            check(f"own portmapper over {name}, core channel over UDP",
                  pmap.get_port((CORE, CORE_VERSION, UDP, 0)), 0)
            check(f"own portmapper over {name}, another program",
                  pmap.get_port((100003, 3, TCP, 0)), 0)
            pmap.close()
    finally:
        check("the simulator's exit status", sim.stop(), 0)


def through_the_system_portmapper(program):
    identification = f"Trekla,T4428W,STOCK{os.getpid()},1.0"
    # Another simulator may hold the entry for a moment (tests run side by side).
    for attempt in range(20):
        sim = Simulator(program, identification)
        if "registered" in sim.said:
            break
        sim.stop()
        time.sleep(0.5)
    else:
        failures.append(f"never registered: {sim.said!r}")
        return
    try:
        check("the system portmapper's entry", system_port(), sim.vxi11)
        client = subprocess.run(
            [sys.executable, __file__, "--client", identification], preexec_fn=unprivileged(),
            capture_output=True, text=True, timeout=60, cwd="/")
        sys.stdout.write(client.stdout)
        if client.returncode != 0:
            failures.append(f"the stock client: status {client.returncode}: {client.stderr}")
    finally:
        check("the simulator's exit status", sim.stop(), 0)
    check("the entry after the end", system_port(), 0)
    # A signal ends it the same way.
    sim = Simulator(program, identification)
    if "registered" in sim.said:
        sim.process.send_signal(signal.SIGTERM)
        check("the status after SIGTERM", sim.process.wait(timeout=20), -signal.SIGTERM)
        check("the entry after SIGTERM", system_port(), 0)
    else:
        sim.stop()


def client(identification):
    """What the stock client sees over TCPIP::127.0.0.1::inst0::INSTR."""
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::inst0::INSTR", open_timeout=5000)
    inst.timeout = 5000
    check("*IDN?", inst.query("*IDN?").strip(), identification)
    # What *RST keeps, and the event bits of a command and an execution error.
    inst.write("*CLS;*ESE 48;*SRE 32")
    inst.write("BOGUS")
    inst.write("SENS:SWE:POIN many")
    inst.write("*RST")
    check("*ESE? after *RST", inst.query("*ESE?").strip(), "48")
    check("*SRE? after *RST", inst.query("*SRE?").strip(), "32")
    check("the status byte: ESB and RQS", inst.read_stb() & 0x60, 0x60)
    check("*ESR?", int(inst.query("*ESR?")), 0x20 | 0x10)
    check("the first error after *RST", inst.query("SYST:ERR?").strip(),
          '-113,"Undefined header"')
    check("the second", int(inst.query("SYST:ERR?").split(",")[0]), -224)
    check("*TST?", inst.query("*TST?").strip(), "0")
    check("SYST:VERS?", inst.query("SYST:VERS?").strip(), "1999.0")
    # Numbers with units.
    inst.write("SENS:FREQ:STAR 1.5GHZ;STOP 2500 MHZ")
    check("STAR?", float(inst.query("SENS:FREQ:STAR?")), 1.5e9)
    check("STOP?", float(inst.query("SENS:FREQ:STOP?")), 2.5e9)
    # Binary blocks in both byte orders, read by pyvisa's own block reader.
    points = [1.5, -2.0, 0.25, 1e-3, -7.0, 10.0]
    inst.write("SENS:SWE:POIN 3;CALC:DATA:SDAT " + ",".join(map(str, points)))
    inst.write("FORM REAL,64")
    check("FORM:BORD? after *RST", inst.query("FORM:BORD?").strip(), "NORM")
    check("a NORM block", inst.query_binary_values("TRAC:DATA? SDATA", datatype="d",
                                                   is_big_endian=True), points)
    inst.write("FORM:BORD SWAP")
    check("a SWAP block", inst.query_binary_values("TRAC:DATA? SDATA", datatype="d",
                                                   is_big_endian=False), points)
    inst.clear()
    check("*OPC? after a device clear", inst.query("*OPC?").strip(), "1")
    inst.close()
    rm.close()
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--client":
        return client(sys.argv[2])
    program = os.path.abspath(sys.argv[1])
    own_portmapper(program)
    started = None
    if not portmapper_runs():
        rpcbind = shutil.which("rpcbind") or next(
            (p for p in ("/usr/sbin/rpcbind", "/sbin/rpcbind") if os.path.exists(p)), None)
        if not rpcbind:
            for f in failures:
                print(f, file=sys.stderr)
            if failures:
                return 1
            skip("the own portmapper passed; rpcbind is not installed (Debian: rpcbind), so "
                 "the system portmapper's part was not run")
        if os.geteuid() != 0:
            skip("the own portmapper passed; rpcbind does not run and only root may start it")
        # Started for this test alone and stopped at its end. (Debian 12's rpcbind 1.2.6
        # aborts with a double free when -h limits it to the loopback.)
        started = subprocess.Popen([rpcbind, "-f"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if portmapper_runs():
                break
            time.sleep(0.05)
        else:
            started.kill()
            started.wait()
            failures.append("rpcbind did not start")
    try:
        if portmapper_runs():
            through_the_system_portmapper(program)
    finally:
        if started:
            started.terminate()
            started.wait(timeout=20)
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
