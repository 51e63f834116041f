// A browser test's checks: each prints "ok" or "FAIL" with what it checked; the end says how many failed.
let failures = 0;

export function check(passed, text) {
  console.log((passed ? 'ok   ' : 'FAIL ') + text);
  if (!passed) {
    failures++;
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
