#!/usr/bin/env python3
"""The score board's figures, side by side in one run: board reads with wrk, verification throughput, the server's memory.

Usage: bench/board_figures.py BUILD_FOLDER [SECONDS]
  BUILD_FOLDER  a build made with -DZALDOR_BENCHMARKS=ON (bin/zaldor,
                bin/zaldor-server, bin/board_bot, bin/bench_board_verify)
  SECONDS       how long each wrk run lasts (default 10)

Method:
- Reads: a server on SQLite, then one on a private PostgreSQL cluster (the
  tests' helper), each with a board of 1000 entries inserted straight into
  its database; wrk (2 threads, 64 connections, --latency) asks for
  /api/boards/SHA?limit=10 for SECONDS; its requests per second and 99th
  percentile latency are printed. The server runs with its default options
  (its log to a file) on this machine's cores, beside wrk.
- Memory: the server's resident set (VmRSS) idle after start, and its peak
  (VmHWM) after the wrk run.
- Verification: the bot plays a ten-minute game (600000 ms, then the quit
  key) on a level file of many short levels it survives, for the first seed
  from 1 up where it does; bench_board_verify hands the server's verifiers 40
  copies at once and prints games verified per second.
- A publication: the bot plays the campaign from its first level, for the
  first seed from 1 up where it finishes all 30 levels; bench_board_clear
  has the server's verifier check the campaign and play that clear ten
  times, one after another, and prints the time each took.
"""

import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "board"))
import board_support as support  # noqa: E402

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build-bench"
SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
ENTRIES = 1000


def status_field(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def fill_sqlite(path, sha):
    now = int(time.time() * 1000)
    with sqlite3.connect(path) as c:
        c.executemany(
            "INSERT INTO runs (id, level_file, seed, address, created_at, submitted_at, name, keys, score, lines,"
            " level, stage, game_ms) VALUES (?, ?, ?, '127.0.0.1', ?, ?, ?, 'seed 1', ?, ?, 1, 1, 1000)",
            [("%032x" % i, sha, i % 65536, now, now + i, "player %d" % i, (i * 7919) % 100000, i % 300)
             for i in range(ENTRIES)])


def fill_postgres(cluster, sha):
    cluster.psql(
        "INSERT INTO runs (id, level_file, seed, address, created_at, submitted_at, name, keys, score, lines,"
        " level, stage, game_ms) SELECT lpad(to_hex(i), 32, '0'), '%s', i %% 65536, '127.0.0.1', 0, i,"
        " 'player ' || i, 'seed 1', (i * 7919) %% 100000, i %% 300, 1, 1, 1000"
        " FROM generate_series(0, %d) AS i" % (sha, ENTRIES - 1))


def wrk(port, sha):
    out = subprocess.run(["wrk", "-t2", "-c64", "-d%ds" % SECONDS, "--latency",
                          "http://127.0.0.1:%d/api/boards/%s?limit=10" % (port, sha)],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rps, float(p99.group(1)) * scale, int(errors.group(1)) if errors else 0


def reads(kind, folder):
    cluster = support.PgCluster() if kind == "PostgreSQL" else None
    try:
        db = cluster.url() if cluster else os.path.join(folder, "reads.sqlite")
        server = support.BoardServer(BUILD, db, folder=folder)
        sha = server.call("GET", "/api/boards").json()["boards"][0]["levels"]
        idle = status_field(server.process.pid, "VmRSS")
        if cluster:
            fill_postgres(cluster, sha)
        else:
            fill_sqlite(db, sha)
        assert len(server.board(sha, "?limit=100").json()["entries"]) == 100
        rps, p99, errors = wrk(server.port, sha)
        peak = status_field(server.process.pid, "VmHWM")
        server.stop()
        return rps, p99, errors, idle, peak
    finally:
        if cluster:
            cluster.close()


def ten_minute_game(folder):
    data = os.path.join(folder, "marathon")
    os.makedirs(data, exist_ok=True)
    subprocess.run(["cp", os.path.join(BUILD, "share", "zaldor", "evgraph.dat"), data], check=True)
    with open(os.path.join(data, "levels.dat"), "w") as f:
        for n in range(1, 151):
            f.write("nivel %d\n" % n)
            if n % 3 == 1:
                f.write("nombre MARATHON\n")
            f.write("tetris\nlineas 6\nvelocidad 100\naceleracion 0\nelevador 0\ndefectos 0\n")
    for seed in range(1, 40):
        keys = support.bot_game(BUILD, seed, 600000, folder, " ", data)
        game = support.first_game(BUILD, keys, folder, data)
        if game is not None and game["why"] == "quit":
            return data, seed, os.path.join(folder, "bot-%d-600000-space.keys" % seed)
    raise RuntimeError("the bot lost every game before ten minutes")


def campaign_clear(folder):
    data = os.path.join(BUILD, "share", "zaldor")
    for seed in range(1, 100):
        keys = support.bot_game(BUILD, seed, 3600000, folder, " ", data)
        ends = [e for e in support.trace(BUILD, keys, folder, data) if e["ev"] == "levelend"]
        if ends and ends[-1]["level"] == 30:
            return data, seed, os.path.join(folder, "bot-%d-3600000-space.keys" % seed)
    raise RuntimeError("the bot finished the campaign with no seed from 1 to 99")


def main():
    folder = tempfile.mkdtemp(prefix="zaldor-board-bench-")
    figures = {}
    for kind in ["SQLite", "PostgreSQL"]:
        figures[kind] = reads(kind, folder)
    data, seed, script = ten_minute_game(folder)
    verify = subprocess.run([os.path.join(BUILD, "bin", "bench_board_verify"), os.path.join(BUILD, "bin", "zaldor"),
                             os.path.join(BUILD, "libexec", "zaldor", "replay"), data, script, str(seed), "40"], check=True, stdout=subprocess.PIPE, text=True).stdout
    data, seed, script = campaign_clear(folder)
    clear = subprocess.run([os.path.join(BUILD, "bin", "bench_board_clear"), os.path.join(BUILD, "bin", "zaldor"),
                            os.path.join(BUILD, "libexec", "zaldor", "replay"),
                            os.path.join(BUILD, "libexec", "zaldor", "level_summary"), data, script, str(seed)],
                           check=True, stdout=subprocess.PIPE, text=True).stdout
    subprocess.run(["rm", "-rf", folder])

    print("board reads, wrk -t2 -c64 -d%ds, /api/boards/SHA?limit=10 on %d entries:" % (SECONDS, ENTRIES))
    for kind, (rps, p99, errors, idle, peak) in figures.items():
        print("  %-10s %8.0f requests/s  p99 %6.2f ms  (%d non-2xx)  memory idle %5.1f MB, peak %5.1f MB" % (
            kind, rps, p99, errors, idle, peak))
    print("verification: " + verify.strip())
    print("publication of the campaign: " + clear.strip())


if __name__ == "__main__":
    main()
