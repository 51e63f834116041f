import { firstTab, openBrowser, servePage } from './browser_page.mjs';
const { server, address } = await servePage(process.argv[2]);
for (let i = 0; i < 3; i++) {
  const { browser, close } = await openBrowser({ viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true });
  const page = await firstTab(browser);
  const cdp = await browser.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(address + '?seed=4242');
  await page.waitForFunction(() => window.zaldor && window.zaldor.firstPicture !== null, null, { timeout: 60000 });
  console.log(await page.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    const r = (name) => performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
    const out = [`html ${Math.round(n.responseEnd)}`, `dcl ${Math.round(n.domContentLoadedEventStart)}`];
    for (const f of ['page.js', 'zaldor.js', 'zaldor.wasm']) { const e = r(f); if (e) out.push(`${f} ${Math.round(e.startTime)}-${Math.round(e.responseEnd)}`); }
    const fcp = performance.getEntriesByName('first-contentful-paint')[0];
    if (fcp) out.push(`fcp ${Math.round(fcp.startTime)}`);
    for (const m of performance.getEntriesByType('mark')) out.push(`${m.name} ${Math.round(m.startTime)}`);
    out.push(`first picture ${Math.round(window.zaldor.firstPicture)}`);
    return out.join(' | ');
  }));
  await close();
}
server.close();
