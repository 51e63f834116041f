// A browser test's checks: each prints "ok" or "FAIL" with what it checked; the end says how many failed.
let failures = 0;

export function check(passed, text) {
  console.log((passed ? 'ok   ' : 'FAIL ') + text);
  if (!passed) {
    failures++;
  }
}

// Runs a part of a test; a part that stops on an error fails, and the next goes on.
export async function section(name, part) {
  try {
    await part();
  } catch (e) {
    check(false, `${name} stopped: ${String(e.message).split('\n')[0]}`);
  }
}

// Exits 1 when a check failed; otherwise prints the line that says the test passed.
export function endChecks(passedText) {
  if (failures > 0) {
    console.log(`${failures} check(s) failed`);
    process.exit(1);
  }
  console.log(passedText);
}

// html-validate's recommended rules over an HTML file: each error as one line.
export async function htmlErrors(file) {
  const { HtmlValidate } = await import('html-validate');
  const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
  const report = await validator.validateFile(file);
  return report.results.flatMap((result) => result.messages.filter((m) => m.severity === 2)
    .map((m) => `line ${m.line}: ${m.message} (${m.ruleId})`));
}

// axe-core run over the page as it stands: each violation of serious or
// critical impact as one line, with the first elements it names.
export async function seriousAxeViolations(page) {
  const { createRequire } = await import('node:module');
  const { readFileSync } = await import('node:fs');
  const source = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  // Evaluated from outside the page, as the browser's tools do, so a page's CSP does not refuse it.
  await page.evaluate(source);
  const violations = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] })
    .then((r) => r.violations.map((v) => ({ id: v.id, impact: v.impact,
      nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) }))));
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.join(', ')}`);
}
