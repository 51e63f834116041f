// A zaldor-server for the browser's board tests and the board's screenshots: started on a free local port with a database of its own, its API called, games played by the bot.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// zaldor-server from the build folder, serving pageFolder, on a new SQLite
// file; options are more of its own (an allowance for the bot's games).
// Gives its address, call(method, path, json), botGame(seed, playMs) and
// stop(), which ends it by its process id and removes its folder.
export async function startBoard(build, pageFolder, options = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zaldor-board-page-'));
  const port = await freePort();
  const server = spawn(path.join(build, 'bin', 'zaldor-server'),
    ['--db', path.join(folder, 'board.sqlite'), '--listen', `127.0.0.1:${port}`, '--page', pageFolder, ...options],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  await new Promise((resolve, reject) => {
    server.stderr.on('data', (chunk) => {
      log += chunk;
      if (log.includes('listening on')) {
        resolve();
      }
    });
    server.on('exit', (status) => reject(new Error(`zaldor-server ended (${status}):\n${log}`)));
  });
  const address = `http://127.0.0.1:${port}/`;
  return {
    address,
    log: () => log,
    async call(method, where, json) {
      const response = await fetch(address + where, {
        method,
        headers: json !== undefined ? { 'Content-Type': 'application/json' } : {},
        body: json !== undefined ? JSON.stringify(json) : undefined,
      });
      const text = await response.text();
      return { status: response.status, headers: response.headers, text,
        json: () => JSON.parse(text) };
    },
    // The bot's key script for a seed: it plays until playMs, quits, and passes the game over screens.
    botGame(seed, playMs) {
      const file = path.join(folder, `bot-${seed}-${playMs}.keys`);
      execFileSync(path.join(build, 'bin', 'board_bot'), [String(seed), String(playMs), file, ' '], { stdio: 'ignore' });
      return fs.readFileSync(file, 'utf8');
    },
    async stop() {
      if (server.exitCode === null) {
        const ended = new Promise((resolve) => server.on('exit', resolve));
        server.kill('SIGTERM');
        await ended;
      }
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A game of the bot put on the board under name: gives the board's answer.
export async function botEntry(board, levels, name, playMs) {
  const run = (await board.call('POST', 'api/runs', { levels })).json();
  const keys = board.botGame(run.seed, playMs);
  const answer = await board.call('POST', `api/runs/${run.run}`, { name, keys });
  return { run: run.run, keys, status: answer.status, ...JSON.parse(answer.text) };
}
