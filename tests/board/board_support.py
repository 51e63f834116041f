"""The board's test and benchmark helpers: a private PostgreSQL cluster, a running zaldor-server, the API over HTTP, games played by the bot.

A PostgreSQL cluster of its own in a temporary folder, run by an unprivileged
user (nobody, when this runs as root) and reached only on a Unix socket; a
zaldor-server started on a free local port and stopped by its process id;
the API called with the standard library's HTTP client.
"""

import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

PG_BIN = "/usr/lib/postgresql/15/bin"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PgCluster:
    """initdb into a temporary folder, started on a Unix socket only."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="zaldor-pg-")
        self.data = os.path.join(self.folder, "data")
        self.socket_dir = self.folder
        self.user = None
        if os.getuid() == 0:
            # PostgreSQL refuses to run as root: the cluster is nobody's.
            self.user = "nobody"
            nobody = pwd.getpwnam(self.user)
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
        self.port = free_port()
        self.run(PG_BIN + "/initdb", "-D", self.data, "-U", "zaldor", "-A", "trust", "--no-sync", "-E", "UTF8",
                 "--locale=C")
        self.start()
        self.run(PG_BIN + "/createdb", "-h", self.socket_dir, "-p", str(self.port), "-U", "zaldor", "board")

    def run(self, *argv, check=True):
        if self.user is not None:
            argv = ("runuser", "-u", self.user, "--") + argv
        return subprocess.run(argv, check=check, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              cwd=self.folder)

    def start(self):
        options = "-c listen_addresses='' -c unix_socket_directories='%s' -p %d -c fsync=on" % (
            self.socket_dir, self.port)
        self.run(PG_BIN + "/pg_ctl", "-D", self.data, "-o", options, "-l", os.path.join(self.folder, "log"),
                 "-w", "start")

    def stop(self):
        self.run(PG_BIN + "/pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop", check=False)

    def url(self):
        return "postgresql:///board?host=%s&port=%d&user=zaldor" % (self.socket_dir, self.port)

    def psql(self, sql):
        r = self.run("psql", "-h", self.socket_dir, "-p", str(self.port), "-U", "zaldor", "-d", "board", "-At",
                     "-v", "ON_ERROR_STOP=1", "-c", sql)
        return r.stdout.strip()

    def amcheck(self, database):
        """pg_amcheck's verdict on every table and index of a database: (exit status, output)."""
        r = self.run(PG_BIN + "/pg_amcheck", "-h", self.socket_dir, "-p", str(self.port), "-U", "zaldor",
                     "--install-missing", "--heapallindexed", database, check=False)
        return r.returncode, r.stdout

    def close(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    def __repr__(self):
        return "%d %s" % (self.status, self.body[:300])


class BoardServer:
    """zaldor-server on a free local port; its log kept in a file."""

    def __init__(self, build, db, *options, folder=None):
        self.build = build
        self.db = db
        self.options = list(options)
        self.folder = folder or tempfile.mkdtemp(prefix="zaldor-board-")
        self.port = free_port()
        self.process = None
        self.log_path = os.path.join(self.folder, "server-%d.log" % self.port)
        self.start()

    def command(self, *extra):
        return [os.path.join(self.build, "bin", "zaldor-server"), "--db", self.db] + list(extra)

    def start(self):
        self.log = open(self.log_path, "ab")
        since = len(self.log_text())
        self.process = subprocess.Popen(
            self.command("--listen", "127.0.0.1:%d" % self.port, *self.options), stdout=self.log,
            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("zaldor-server ended at start:\n" + self.log_text())
            if "listening on" in self.log_text()[since:]:
                return
            time.sleep(0.05)
        raise RuntimeError("zaldor-server did not start:\n" + self.log_text())

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def kill(self, sig=signal.SIGKILL):
        """Sends sig to the server by its process id and waits for its end; gives its exit status."""
        if self.process is None:
            return None
        self.process.send_signal(sig)
        status = self.process.wait(timeout=60)
        self.process = None
        self.log.close()
        return status

    def stop(self):
        return self.kill(signal.SIGTERM)

    def call(self, method, path, body=None, raw=None, headers=None, timeout=120):
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        headers = dict(headers or {})
        if data is not None:
            headers.setdefault("Content-Type", "application/json")
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as r:
                return Answer(r.status, r.headers, r.read())
        except urllib.error.HTTPError as e:
            return Answer(e.code, e.headers, e.read())

    def start_run(self, levels):
        return self.call("POST", "/api/runs", {"levels": levels})

    def submit(self, run, name, keys, timeout=120):
        return self.call("POST", "/api/runs/" + run, {"name": name, "keys": keys}, timeout=timeout)

    def board(self, levels, query=""):
        return self.call("GET", "/api/boards/" + levels + query)

    def remove(self, run):
        return subprocess.run(self.command("--remove", run), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)

    def remove_levels(self, sha):
        return subprocess.run(self.command("--remove-levels", sha), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)

    def start_clear(self, levels):
        return self.call("POST", "/api/runs", {"levels": levels, "publish": True})

    def publish(self, title, name, text, run, keys):
        return self.call("POST", "/api/levels", {"title": title, "name": name, "levels": text, "run": run,
                                                 "keys": keys})

    def published(self, query=""):
        return self.call("GET", "/api/levels" + query)


def children_of(pid):
    """The process ids whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def bot_game(build, seed, play_ms, folder, stage=" ", data=None):
    """The bot's key script for seed: it plays until play_ms, quits, and passes the game over screens."""
    path = os.path.join(folder, "bot-%d-%d-%s.keys" % (seed, play_ms, stage.strip() or "space"))
    argv = [os.path.join(build, "bin", "board_bot"), str(seed), str(play_ms), path, stage]
    if data is not None:
        argv.append(data)
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(path) as f:
        return f.read()


def trace(build, keys, folder, data=None):
    """The game's own trace of a script, as a list of events."""
    script = os.path.join(folder, "replay.keys")
    path = os.path.join(folder, "replay.jsonl")
    with open(script, "w") as f:
        f.write(keys)
    argv = [os.path.join(build, "bin", "zaldor"), "--headless", "--keys", script, "--trace", path]
    if data is not None:
        argv += ["--data", data]
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
    with open(path) as f:
        return [json.loads(line) for line in f]


def first_game(build, keys, folder, data=None):
    """What the game's own trace says of a script's first game: its over event, and the stage it ended in."""
    stage = 0
    for event in trace(build, keys, folder, data):
        if event["ev"] == "level":
            stage = event["round"]
        if event["ev"] == "over":
            event["stage"] = stage
            return event
    return None


def level_folder(build, folder, name, text):
    """A data folder holding a level file of the given text and the game's tile file."""
    data = os.path.join(folder, name)
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "levels.dat"), "w", encoding="utf-8", newline="") as f:
        f.write(text)
    shutil.copy(os.path.join(build, "share", "zaldor", "evgraph.dat"), data)
    return data
