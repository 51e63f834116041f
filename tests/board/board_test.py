#!/usr/bin/env python3
"""The score board: its API on SQLite and on a private PostgreSQL cluster, every refusal, and what survives a crash.

Usage: tests/board/board_test.py BUILD_FOLDER

Each game submitted is played by the bot (board_bot) for the seed the server
handed out, and what the server answers is checked against the game's own
trace of the same script. Every refusal is checked to store nothing: the
refused run is submitted again afterwards and accepted. On both databases:
the API, the refusals, markup in a name, the page's headers, removal; level
files published with a clear the server played again, their refusals, the
listing's orders and their removal; kill -9
of the server while 50 submissions are in flight, then a restart: every
submission answered 200 is on the board and the database checks clean. On
PostgreSQL also: two servers share one board, and the database restarted
under a running server answers 503 meanwhile and loses nothing acknowledged.
"""

import gzip
import hashlib
import os
import shutil
import signal
import sqlite3
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import board_support as support  # noqa: E402

BUILD = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "build-test"
# Games are made faster than real time here; the one test of that refusal
# starts a server with the default allowance.
GENEROUS = ("--allowance", "36000000")


# Two short levels in the first stage, which the bot clears with any seed.
TWO_LEVELS = "# two short levels\nnivel 1\nnombre TWO STEPS\nlineas 2\nnivel 2\nlineas 3\nfin\n"
# Five levels: room for a second stage, which the menu lets a game start at.
SKIPPABLE = "nivel 1\nnombre FIRST\nlineas 1\nnivel 5\nnombre SECOND \u00d1\nlineas 1\nfin\n"
# The loader refuses the value and does not know the word.
FAULTY = "nivel 1\nlineas 0\nlevels 3\n"


def sha_of(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def campaign_sha(server):
    boards = server.call("GET", "/api/boards").json()["boards"]
    return boards[0]["levels"]


def tiny_page(folder):
    """A page folder with a page, a script and a WebAssembly file to serve."""
    page = os.path.join(folder, "page")
    os.makedirs(page, exist_ok=True)
    with open(os.path.join(page, "index.html"), "w") as f:
        f.write("<!doctype html><title>board</title>" + "<p>the page</p>" * 200)
    with open(os.path.join(page, "zaldor.wasm"), "wb") as f:
        f.write(b"\0asm\1\0\0\0" + bytes(range(256)) * 40)
    return page


class Backend:
    """Where the board under test keeps its data; a new empty database each time."""

    def __init__(self, kind):
        self.kind = kind
        self.folder = tempfile.mkdtemp(prefix="zaldor-board-test-")
        self.cluster = support.PgCluster() if kind == "postgresql" else None
        self.count = 0

    def new_db(self):
        self.count += 1
        if self.cluster is None:
            return os.path.join(self.folder, "board%d.sqlite" % self.count)
        name = "board%d" % self.count
        self.cluster.psql("CREATE DATABASE %s" % name)
        return self.cluster.url().replace("/board?", "/%s?" % name)

    def close(self):
        if self.cluster is not None:
            self.cluster.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class BoardCase:
    """The tests both databases pass; mixed into a TestCase for each."""

    kind = None

    @classmethod
    def setUpClass(cls):
        cls.backend = Backend(cls.kind)

    @classmethod
    def tearDownClass(cls):
        cls.backend.close()

    def setUp(self):
        self.servers = []

    def tearDown(self):
        for s in self.servers:
            if s.process is not None:
                s.kill()

    def server(self, *options, db=None):
        s = support.BoardServer(BUILD, db or self.backend.new_db(), *options, folder=self.backend.folder)
        self.servers.append(s)
        return s

    def play(self, server, levels, play_ms, stage=" "):
        run = server.start_run(levels)
        self.assertEqual(run.status, 201, run)
        run = run.json()
        keys = support.bot_game(BUILD, run["seed"], play_ms, self.backend.folder, stage)
        return run, keys

    def clear(self, server, text, play_ms=100000, stage=" "):
        """A publication run for text, and the bot's game from its seed on that file."""
        run = server.start_clear(sha_of(text))
        self.assertEqual(run.status, 201, run)
        run = run.json()
        data = support.level_folder(BUILD, self.backend.folder, sha_of(text)[:12], text)
        keys = support.bot_game(BUILD, run["seed"], play_ms, self.backend.folder, stage, data)
        return run, keys, data

    def check_clean(self, db):
        if self.kind == "sqlite":
            with sqlite3.connect(db) as c:
                self.assertEqual(c.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
                self.assertEqual(c.execute("PRAGMA foreign_key_check").fetchall(), [])
        else:
            name = db.split("/")[3].split("?")[0]
            status, said = self.backend.cluster.amcheck(name)
            self.assertEqual(status, 0, said)

    # The API's main path: a run, a game verified by the game itself, the
    # board best first with limit and offset, the script as it was sent, and
    # removal from the command line. Markup in a name is stored as given.
    def test_games_are_verified_ranked_and_removed(self):
        s = self.server(*GENEROUS)
        levels = campaign_sha(s)
        played = []
        for play_ms, name in [(9000, "<b>Ana</b>&'co'"), (30000, "Bo\u00f1o \u2603"), (18000, "Cy")]:
            run, keys = self.play(s, levels, play_ms)
            answer = s.submit(run["run"], name, keys)
            self.assertEqual(answer.status, 200, answer)
            game = support.first_game(BUILD, keys, self.backend.folder)
            got = answer.json()
            self.assertEqual((got["score"], got["lines"], got["level"]), (game["score"], game["lines"], game["level"]))
            played.append((game["score"], run["run"], name, keys, game))
        played.sort(key=lambda p: -p[0])
        self.assertGreater(played[0][0], played[-1][0], "the bot's games should differ in score")

        entries = s.board(levels).json()["entries"]
        self.assertEqual([e["run"] for e in entries], [p[1] for p in played])
        for rank, (e, p) in enumerate(zip(entries, played), 1):
            self.assertEqual(e["rank"], rank)
            self.assertEqual((e["name"], e["score"], e["lines"], e["level"], e["stage"]),
                             (p[2], p[0], p[4]["lines"], p[4]["level"], p[4]["stage"]))
            self.assertRegex(e["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        page = s.board(levels, "?limit=1&offset=1").json()["entries"]
        self.assertEqual([(e["rank"], e["run"]) for e in page], [(2, played[1][1])])

        keys = s.call("GET", "/api/runs/%s/keys" % played[0][1])
        self.assertEqual(keys.status, 200)
        self.assertEqual(keys.body.decode(), played[0][3])
        self.assertTrue(keys.headers["Content-Type"].startswith("text/plain"))

        removed = s.remove(played[0][1])
        self.assertEqual(removed.returncode, 0, removed.stdout)
        self.assertEqual([e["run"] for e in s.board(levels).json()["entries"]], [p[1] for p in played[1:]])
        again = s.remove(played[0][1])
        self.assertEqual(again.returncode, 1)
        self.assertIn("no entry", again.stdout)
        self.assertEqual(s.call("GET", "/api/runs/%s/keys" % played[0][1]).status, 404)
        self.check_clean(s.db)

    # Every refusal: its status, one English sentence, and nothing stored
    # (the run is still open, and the board holds only what was accepted).
    def test_every_refusal_stores_nothing(self):
        s = self.server(*GENEROUS)
        levels = campaign_sha(s)
        run, keys = self.play(s, levels, 6000)
        rid, seed = run["run"], run["seed"]
        lines = keys.split("\n")
        other_seed = "seed %d" % ((seed + 1) % 65536)
        cases = [
            ("no JSON", s.call("POST", "/api/runs/" + rid, raw=b"{name"), 400),
            ("name missing", s.call("POST", "/api/runs/" + rid, {"keys": keys}), 400),
            ("keys not text", s.call("POST", "/api/runs/" + rid, {"name": "a", "keys": 5}), 400),
            ("empty name", s.submit(rid, "", keys), 400),
            ("17 characters", s.submit(rid, "x" * 17, keys), 400),
            ("a control character", s.submit(rid, "a\tb", keys), 400),
            ("a C1 control character", s.submit(rid, "a\u0085b", keys), 400),
            ("over 1 MB", s.submit(rid, "a", keys + "#" * (1 << 20)), 413),
            ("over 200,000 key lines", s.submit(rid, "a", "seed %d\n" % seed + "9 a\n" * 200001), 413),
            ("a bad line", s.submit(rid, "a", keys + "12 nokey\n"), 400),
            ("another seed", s.submit(rid, "a", "\n".join([other_seed] + lines[1:])), 400),
            ("no seed", s.submit(rid, "a", "\n".join(lines[1:])), 400),
            ("a level line", s.submit(rid, "a", "\n".join([lines[0], "level 3"] + lines[1:])), 400),
            ("a NUL", s.submit(rid, "a", keys + "# \0\n"), 400),
            ("no game ends", s.submit(rid, "a", "seed %d\n1 space\n" % seed), 422),
            ("unknown run", s.submit("0" * 32, "a", keys), 404),
            ("no such run id", s.submit("x", "a", keys), 404),
        ]
        for what, answer, status in cases:
            with self.subTest(what):
                self.assertEqual(answer.status, status, answer)
                sentence = answer.json()["error"]
                self.assertTrue(sentence[0].isupper() and sentence.endswith(".") and "\n" not in sentence, sentence)
        self.assertIn("line ", s.submit(rid, "a", keys + "12 nokey\n").json()["error"])

        starts = [
            ("no JSON", s.call("POST", "/api/runs", raw=b"["), 400),
            ("not a SHA-256", s.start_run("ABC"), 400),
            ("unknown level file", s.start_run("0" * 64), 404),
        ]
        for what, answer, status in starts:
            with self.subTest(what):
                self.assertEqual(answer.status, status, answer)
        self.assertEqual(s.board("0" * 64).status, 404)
        self.assertEqual(s.board(levels, "?limit=101").status, 400)
        self.assertEqual(s.call("GET", "/api/nothing").status, 404)

        self.assertEqual(s.board(levels).json()["entries"], [], "a refusal stored an entry")
        accepted = s.submit(rid, "a", keys)
        self.assertEqual(accepted.status, 200, accepted)
        twice = s.submit(rid, "a", keys)
        self.assertEqual(twice.status, 409, twice)
        self.assertEqual(len(s.board(levels).json()["entries"]), 1)

    # The refusals that need a server set otherwise: an expired run, a game
    # faster than real time, too many runs from one address, every verifier busy.
    def test_refusals_of_time_rate_and_load(self):
        expiring = self.server("--run-expiry", "1", *GENEROUS)
        levels = campaign_sha(expiring)
        run, keys = self.play(expiring, levels, 4000)
        time.sleep(2.1)
        answer = expiring.submit(run["run"], "a", keys)
        self.assertEqual(answer.status, 410, answer)

        real_time = self.server()
        run, keys = self.play(real_time, levels, 20000)
        answer = real_time.submit(run["run"], "a", keys)
        self.assertEqual(answer.status, 422, answer)
        self.assertIn("real time", answer.json()["error"])
        self.assertEqual(real_time.board(levels).json()["entries"], [])

        limited = self.server("--runs-per-minute", "3", *GENEROUS)
        statuses = [limited.start_run(levels).status for _ in range(4)]
        self.assertEqual(statuses, [201, 201, 201, 429])
        refused = limited.start_run(levels)
        self.assertEqual(refused.headers["Retry-After"], "60")

        busy = self.server("--workers", "1", "--queue", "1", *GENEROUS)
        games = [self.play(busy, levels, 60000) for _ in range(6)]
        answers = [None] * len(games)

        def submit(i):
            answers[i] = busy.submit(games[i][0]["run"], "a", games[i][1])

        threads = [threading.Thread(target=submit, args=(i,)) for i in range(len(games))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        statuses = sorted(a.status for a in answers)
        self.assertIn(503, statuses, answers)
        self.assertIn(200, statuses, answers)
        for a in answers:
            if a.status == 503:
                self.assertTrue(a.headers["Retry-After"].isdigit())
        self.assertEqual(len(busy.board(levels).json()["entries"]), statuses.count(200))

    # The page: compressed as the browser asks, tagged with the build's
    # digest (304 when unchanged), with the security headers and a CSP that
    # lets WebAssembly run; the API's answers carry the same headers.
    def test_the_page_is_served_compressed_and_tagged(self):
        s = self.server("--page", tiny_page(self.backend.folder))
        plain = s.call("GET", "/")
        self.assertEqual(plain.status, 200)
        self.assertIn(b"the page", plain.body)
        csp = plain.headers["Content-Security-Policy"]
        self.assertIn("'wasm-unsafe-eval'", csp)
        self.assertIn("default-src 'self'", csp)
        self.assertEqual(plain.headers["X-Content-Type-Options"], "nosniff")
        tag = plain.headers["ETag"]
        self.assertEqual(s.call("GET", "/", headers={"If-None-Match": tag}).status, 304)
        for encoding in ["gzip", "br"]:
            wasm = s.call("GET", "/zaldor.wasm", headers={"Accept-Encoding": encoding})
            self.assertEqual(wasm.status, 200)
            self.assertEqual(wasm.headers["Content-Encoding"], encoding)
            self.assertEqual(wasm.headers["Content-Type"], "application/wasm")
            self.assertIn(tag.strip('"'), wasm.headers["ETag"])
            if encoding == "gzip":
                with open(os.path.join(self.backend.folder, "page", "zaldor.wasm"), "rb") as f:
                    self.assertEqual(gzip.decompress(wasm.body), f.read())
        self.assertEqual(s.call("GET", "/missing.js").status, 404)
        api = s.call("GET", "/api/boards")
        self.assertEqual(api.headers["Content-Security-Policy"], csp)

    # kill -9 while 50 submissions are in flight, then a restart: every
    # submission answered 200 is on the board, and the database checks clean.
    def test_kill_during_submissions_loses_nothing_acknowledged(self):
        s = self.server("--runs-per-minute", "100", *GENEROUS)
        levels = campaign_sha(s)
        games = [self.play(s, levels, 3000 + 100 * i) for i in range(50)]
        answers = {}
        lock = threading.Lock()

        def submit(run, keys):
            try:
                a = s.submit(run["run"], "k%d" % run["seed"], keys, timeout=30)
            except OSError:
                a = None
            with lock:
                answers[run["run"]] = a

        threads = [threading.Thread(target=submit, args=g) for g in games]
        for t in threads:
            t.start()
        # Killed once a few have been answered, with the rest in flight.
        deadline = time.time() + 60
        while time.time() < deadline:
            with lock:
                done = sum(1 for a in answers.values() if a is not None and a.status == 200)
            if done >= 5:
                break
            time.sleep(0.005)
        self.assertEqual(s.kill(), -signal.SIGKILL)
        for t in threads:
            t.join()
        accepted = [r for r, a in answers.items() if a is not None and a.status == 200]
        self.assertGreaterEqual(len(accepted), 5)
        self.assertLess(len(accepted), 50, "the kill came after every submission was answered")

        s.start()
        on_board = {e["run"] for e in s.board(levels, "?limit=100").json()["entries"]}
        self.assertTrue(set(accepted) <= on_board, set(accepted) - on_board)
        self.assertEqual(s.stop(), 0)
        self.check_clean(s.db)


    # A level file goes on the board with a clear the server played again:
    # a clear that dies on the last level is refused and stores nothing,
    # the same run then takes a full clear; publishing the file again gives
    # the same entry; its board and runs work as the campaign's; the
    # maker's clear can be watched; --remove-levels takes it all down.
    def test_a_level_file_is_published_with_its_clear(self):
        s = self.server(*GENEROUS)
        sha = sha_of(TWO_LEVELS)
        run, keys, data = self.clear(s, TWO_LEVELS)
        events = support.trace(BUILD, keys, self.backend.folder, data)
        first_end = next(e["t"] for e in events if e["ev"] == "levelend" and e["level"] == 1)
        self.assertTrue(any(e["ev"] == "levelend" and e["level"] == 2 for e in events), "the bot's clear")
        dies = support.bot_game(BUILD, run["seed"], first_end + 300, self.backend.folder, " ", data)
        self.assertEqual(support.first_game(BUILD, dies, self.backend.folder, data)["level"], 2)

        refused = s.publish("Two", "Ana", TWO_LEVELS, run["run"], dies)
        self.assertEqual(refused.status, 422, refused)
        self.assertIn("level 2", refused.json()["error"])
        self.assertEqual(s.call("GET", "/api/levels/" + sha).status, 404)
        self.assertEqual(s.published().json()["files"], [])

        title = "<i>Two</i> & \"steps\""
        published = s.publish(title, "Ana", TWO_LEVELS, run["run"], keys)
        self.assertEqual((published.status, published.json()), (201, {"levels": sha}))
        again = s.start_clear(sha)
        self.assertEqual((again.status, again.json()), (200, {"levels": sha}))
        other_run, other_keys, _ = self.clear(s, TWO_LEVELS + "# another\n")
        duplicate = s.publish("Other", "Bo", TWO_LEVELS, other_run["run"], other_keys)
        self.assertEqual((duplicate.status, duplicate.json()), (200, {"levels": sha}))

        files = s.published().json()["files"]
        self.assertEqual(len(files), 1)
        entry = files[0]
        self.assertEqual((entry["levels"], entry["title"], entry["maker"], entry["stages"], entry["level_count"],
                          entry["plays"], entry["best"], entry["clear"]),
                         (sha, title, "Ana", ["TWO STEPS"], 2, 0, None, run["run"]))
        self.assertRegex(entry["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(s.call("GET", "/api/levels/%s/about" % sha).json(), entry)
        text = s.call("GET", "/api/levels/" + sha)
        self.assertEqual((text.status, text.body.decode()), (200, TWO_LEVELS))
        self.assertEqual(s.call("GET", "/api/runs/%s/keys" % run["run"]).body.decode(), keys)

        game = s.start_run(sha).json()
        played = support.bot_game(BUILD, game["seed"], 12000, self.backend.folder, " ", data)
        answer = s.submit(game["run"], "Cy", played)
        self.assertEqual(answer.status, 200, answer)
        self.assertEqual(answer.json()["score"], support.first_game(BUILD, played, self.backend.folder, data)["score"])
        self.assertEqual([e["run"] for e in s.board(sha).json()["entries"]], [game["run"]])
        entry = s.published().json()["files"][0]
        self.assertEqual((entry["plays"], entry["best"]), (1, answer.json()["score"]))

        removed = s.remove_levels(sha)
        self.assertEqual(removed.returncode, 0, removed.stdout)
        self.assertIn("1 entries", removed.stdout)
        self.assertEqual(s.published().json()["files"], [])
        for path in ["/api/levels/" + sha, "/api/boards/" + sha, "/api/runs/%s/keys" % run["run"],
                     "/api/runs/%s/keys" % game["run"]]:
            self.assertEqual(s.call("GET", path).status, 404, path)
        self.assertEqual(s.remove_levels(sha).returncode, 1)
        self.check_clean(s.db)

    # Every refusal of a publication: its status, one English sentence, and
    # nothing stored (the clear's run is still open afterwards, and takes the
    # file once it is sent right).
    def test_every_publication_refusal_stores_nothing(self):
        s = self.server(*GENEROUS)
        sha = sha_of(TWO_LEVELS)
        run, keys, _ = self.clear(s, TWO_LEVELS)
        rid, seed = run["run"], run["seed"]
        lines = keys.split("\n")
        from_stage_2, skipping, _ = self.clear(s, SKIPPABLE, stage="2")
        faulty = s.start_clear(sha_of(FAULTY)).json()

        def publish(title="Two", name="Ana", text=TWO_LEVELS, run=rid, script=keys):
            return s.publish(title, name, text, run, script)

        cases = [
            ("no JSON", s.call("POST", "/api/levels", raw=b"{"), 400, None),
            ("title missing", s.call("POST", "/api/levels", {"name": "a", "levels": TWO_LEVELS, "run": rid,
                                                             "keys": keys}), 400, None),
            ("empty title", publish(title=""), 400, None),
            ("41 characters of title", publish(title="t" * 41), 400, None),
            ("a control character in the title", publish(title="a\nb"), 400, None),
            ("17 characters of name", publish(name="n" * 17), 400, None),
            ("a control character in the name", publish(name="a\u009bb"), 400, None),
            ("a file over 64 KB", publish(text=TWO_LEVELS + "#" * 65536), 413, None),
            ("a NUL in the file", publish(text=TWO_LEVELS + "\0"), 400, None),
            ("a clear of another file", publish(text=TWO_LEVELS + "# changed\n"), 400, "another level file"),
            ("another seed", publish(script="\n".join(["seed %d" % ((seed + 1) % 65536)] + lines[1:])), 400, None),
            ("a level line", publish(script="\n".join([lines[0], "level 2"] + lines[1:])), 400, None),
            ("a bad line", publish(script=keys + "5 nokey\n"), 400, "line "),
            ("an unknown run", publish(run="0" * 32), 404, None),
            ("a run of the board, not a clear", publish(run=s.start_run(campaign_sha(s)).json()["run"]), 404, None),
            ("the clear starts no game", publish(script="seed %d\n1 space\n" % seed), 422, "no game starts"),
            ("the clear ends in the first level", publish(script="seed %d\n1 space\n2 space\n" % seed), 422,
             "ends in level 1"),
            ("the clear skips the first stage",
             s.publish("Five", "Ana", SKIPPABLE, from_stage_2["run"], skipping), 422, "starts at level 4"),
            ("the loader refuses the file",
             s.publish("Bad", "Ana", FAULTY, faulty["run"], "seed %d\n1 space\n" % faulty["seed"]), 422,
             "\"Error lineas 2: en valor de 'lineas' -nivel 1- (1...60000).\""),
            ("publish is not true or false", s.call("POST", "/api/runs", {"levels": sha, "publish": 1}), 400, None),
        ]
        for what, answer, status, said in cases:
            with self.subTest(what):
                self.assertEqual(answer.status, status, answer)
                sentence = answer.json()["error"]
                self.assertTrue(sentence[0].isupper() and sentence.endswith(".") and "\n" not in sentence, sentence)
                if said is not None:
                    self.assertIn(said, sentence)
        loader = s.publish("Bad", "Ana", FAULTY, faulty["run"], "seed %d\n1 space\n" % faulty["seed"]).json()
        self.assertIn("Error linea 3: comando desconocido... -nivel 1-.", loader["messages"])

        self.assertEqual(s.published().json()["files"], [], "a refusal stored a file")
        self.assertEqual([b["levels"] for b in s.call("GET", "/api/boards").json()["boards"]], [campaign_sha(s)])
        self.assertEqual(publish().status, 201)
        used = publish(text=TWO_LEVELS + "# changed\n")
        self.assertEqual(used.status, 409, used)

    # The refusals of time and rate: a clear played faster than real time, a
    # clear's run past its expiry, more publications from one address in an
    # hour than the server allows.
    def test_publication_refusals_of_time_and_rate(self):
        real_time = self.server()
        run, keys, _ = self.clear(real_time, TWO_LEVELS)
        answer = real_time.publish("Two", "Ana", TWO_LEVELS, run["run"], keys)
        self.assertEqual(answer.status, 422, answer)
        self.assertIn("real time", answer.json()["error"])

        expiring = self.server("--run-expiry", "1", *GENEROUS)
        run, keys, _ = self.clear(expiring, TWO_LEVELS)
        time.sleep(2.1)
        self.assertEqual(expiring.publish("Two", "Ana", TWO_LEVELS, run["run"], keys).status, 410)

        limited = self.server("--publications-per-hour", "1", *GENEROUS)
        run, keys, _ = self.clear(limited, TWO_LEVELS)
        self.assertEqual(limited.publish("Two", "Ana", TWO_LEVELS, run["run"], keys).status, 201)
        other = TWO_LEVELS.replace("lineas 3", "lineas 4")
        run, keys, _ = self.clear(limited, other)
        refused = limited.publish("Other", "Ana", other, run["run"], keys)
        self.assertEqual(refused.status, 429, refused)
        self.assertEqual(refused.headers["Retry-After"], "3600")
        self.assertEqual(len(limited.published().json()["files"]), 1)

    # The listing's three orders, with limit and offset: the newest first,
    # the most played first, the best score first (files without one last).
    def test_published_files_are_listed_new_played_and_top(self):
        s = self.server("--runs-per-minute", "100", *GENEROUS)
        texts = [TWO_LEVELS.replace("lineas 3", "lineas %d" % n) for n in (3, 4, 5)]
        shas = [sha_of(t) for t in texts]
        datas = []
        for i, text in enumerate(texts):
            run, keys, data = self.clear(s, text)
            self.assertEqual(s.publish("File %d" % i, "Ana", text, run["run"], keys).status, 201)
            datas.append(data)
        scores = {}
        # The first file is played twice, the second once with a longer game,
        # the third never.
        for i, play_ms in [(0, 2000), (0, 3000), (1, 9000)]:
            game = s.start_run(shas[i]).json()
            keys = support.bot_game(BUILD, game["seed"], play_ms, self.backend.folder, " ", datas[i])
            answer = s.submit(game["run"], "p", keys)
            self.assertEqual(answer.status, 200, answer)
            scores[shas[i]] = max(scores.get(shas[i], 0), answer.json()["score"])

        def order(query):
            answer = s.published(query)
            self.assertEqual(answer.status, 200, answer)
            return [f["levels"] for f in answer.json()["files"]]

        self.assertEqual(order(""), shas[::-1])
        self.assertEqual(order("?sort=new&limit=2&offset=1"), shas[1::-1])
        self.assertEqual(order("?sort=played"), shas)
        top = sorted(shas[:2], key=lambda sha: -scores[sha]) + [shas[2]]
        self.assertEqual(order("?sort=top"), top)
        files = {f["levels"]: f for f in s.published("?sort=top").json()["files"]}
        self.assertEqual([(files[sha]["plays"], files[sha]["best"]) for sha in shas],
                         [(2, scores[shas[0]]), (1, scores[shas[1]]), (0, None)])
        for bad in ["?sort=old", "?limit=0", "?limit=101", "?offset=-1"]:
            self.assertEqual(s.published(bad).status, 400, bad)


class SqliteBoard(BoardCase, unittest.TestCase):
    kind = "sqlite"

    # A clean stop on SIGTERM finishes the verification under way: the
    # submission is answered and kept.
    def test_sigterm_finishes_the_verification_under_way(self):
        s = self.server(*GENEROUS)
        levels = campaign_sha(s)
        run, keys = self.play(s, levels, 60000)
        answer = []
        t = threading.Thread(target=lambda: answer.append(s.submit(run["run"], "late", keys)))
        t.start()
        # SIGTERM once the game is being verified: the server has a child.
        deadline = time.time() + 30
        while not support.children_of(s.process.pid) and time.time() < deadline:
            time.sleep(0.001)
        s.process.send_signal(signal.SIGTERM)
        t.join()
        self.assertEqual(s.process.wait(timeout=30), 0)
        s.process = None
        self.assertEqual(answer[0].status, 200, answer)
        self.assertIn("stopped", s.log_text())
        s.start()
        self.assertEqual([e["run"] for e in s.board(levels).json()["entries"]], [run["run"]])


class PostgresBoard(BoardCase, unittest.TestCase):
    kind = "postgresql"

    # Two servers on one database see each other's runs and entries.
    def test_two_servers_share_one_board(self):
        db = self.backend.new_db()
        a = self.server(*GENEROUS, db=db)
        b = self.server(*GENEROUS, db=db)
        levels = campaign_sha(a)
        run, keys = self.play(a, levels, 8000)
        self.assertEqual(b.submit(run["run"], "from b", keys).status, 200)
        self.assertEqual(a.submit(run["run"], "from a", keys).status, 409)
        run2, keys2 = self.play(b, levels, 12000)
        self.assertEqual(a.submit(run2["run"], "from a", keys2).status, 200)
        self.assertEqual({e["run"] for e in a.board(levels).json()["entries"]}, {run["run"], run2["run"]})
        self.assertEqual(a.board(levels).json(), b.board(levels).json())

    # The database restarted under a running server: 503 with Retry-After
    # meanwhile, nothing acknowledged lost, and the board back afterwards.
    def test_database_restart_is_503_meanwhile_and_loses_nothing(self):
        s = self.server(*GENEROUS)
        levels = campaign_sha(s)
        run, keys = self.play(s, levels, 8000)
        self.assertEqual(s.submit(run["run"], "before", keys).status, 200)
        waiting, waiting_keys = self.play(s, levels, 5000)

        self.backend.cluster.stop()
        for answer in [s.start_run(levels), s.board(levels), s.submit(waiting["run"], "during", waiting_keys)]:
            self.assertEqual(answer.status, 503, answer)
            self.assertTrue(answer.headers["Retry-After"].isdigit())
        self.backend.cluster.start()

        deadline = time.time() + 30
        while s.board(levels).status != 200 and time.time() < deadline:
            time.sleep(0.2)
        entries = s.board(levels).json()["entries"]
        self.assertEqual([e["run"] for e in entries], [run["run"]])
        self.assertEqual(s.submit(waiting["run"], "after", waiting_keys).status, 200)
        self.assertEqual(len(s.board(levels).json()["entries"]), 2)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
