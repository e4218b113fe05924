// The page's update times against the native CLI on the same work (make bench-web):
//
//   node bench/page_bench.mjs --site SITE --cli DOTFORGE_CLI --serve scripts/web-serve.sh [--screenshot OUT.png]
//
// For a 128x64 and an 800x480 picture in true colour, the threshold slider is moved step by step; each step is
// timed with performance.now() from the input event to the preview drawn (the page's own figures). The native
// figure is the same conversion and preview by dotforge-cli, measured as a process's wall time less that of
// `dotforge-cli --version`, so that the program's start does not count. Figures only: nothing here is asserted.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = (await import(require.resolve('puppeteer-core'))).default;
const {pngRgb, photo} = await import('../tests/web/pictures.mjs');

const argument = (name, fallback) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : fallback);
const site = path.resolve(argument('--site', 'build-web/site'));
const cli = path.resolve(argument('--cli', 'build/dotforge-cli'));
const serve = path.resolve(argument('--serve', 'scripts/web-serve.sh'));
const screenshot = argument('--screenshot', '');
const steps = 30;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dotforge-page-bench-'));
// The 800x480 picture goes to a panel module, the main form's modules taking at most 320 x 200.
const sizes = [[128, 64, 'mono'], [800, 480, 'mono-rows']];
for (const [width, height] of sizes) {
    fs.writeFileSync(path.join(work, `p${width}.png`),
        pngRgb(width, height, (x, y) => photo(Math.floor((x * 48) / width), Math.floor((y * 27) / height))));
}

const server = spawn(serve, [site, '0'], {stdio: ['ignore', 'pipe', 'pipe']});
const origin = await new Promise((resolve) => {
    let seen = '';
    const look = (chunk) => {
        seen += chunk;
        const port = /port (\d+)/.exec(seen);
        if (port && port[1] !== '0') {
            resolve(`http://127.0.0.1:${port[1]}`);
        }
    };
    server.stdout.on('data', look);
    server.stderr.on('data', look);
});
const browser = await puppeteer.launch({executablePath: argument('--chromium', 'chromium'), headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--no-first-run',
        ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])]});
const page = await browser.newPage();
await page.setViewport({width: 1100, height: 1000});

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

function nativeMilliseconds(args) {
    const run = (words) => {
        const started = process.hrtime.bigint();
        spawnSync(cli, words, {cwd: work});
        return Number(process.hrtime.bigint() - started) / 1e6;
    };
    const start = median(Array.from({length: 15}, () => run(['--version'])));
    return median(Array.from({length: 15}, () => run(args))) - start;
}

// Each picture at the page's default zoom (4), the figure a user sees, and at zoom 1, where the CLI's preview PNG
// is no larger than the picture, so that the two do the closest to the same work.
const rows = [];
for (const [width, height, module] of sizes) {
    for (const zoom of [4, 1]) {
        await page.goto(origin + '/');
        await page.waitForFunction(() => window.dotforgeTables !== undefined && document.body.dataset.state === 'idle');
        await page.select('#module', module);
        await (await page.$('#pictures')).uploadFile(path.join(work, `p${width}.png`));
        await page.waitForFunction(() => document.body.dataset.state === 'idle' &&
            document.getElementById('output').value !== '');
        await page.select('#dithering', 'floyd-steinberg');
        await page.evaluate((value) => {
            const input = document.getElementById('zoom');
            input.value = String(value);
            input.dispatchEvent(new Event('input', {bubbles: true}));
        }, zoom);
        await page.waitForFunction(() => document.body.dataset.state === 'idle');
        await page.evaluate(() => (window.dotforgeTimings.length = 0));
        for (let step = 0; step < steps; ++step) {
            await page.evaluate((value) => {
                const slider = document.getElementById('threshold');
                slider.value = String(value);
                slider.dispatchEvent(new Event('input', {bubbles: true}));
            }, 100 + step);
            await page.waitForFunction((count) => window.dotforgeTimings.length >= count &&
                document.body.dataset.state === 'idle', {}, step + 1);
        }
        const page_ms = median(await page.evaluate(() => window.dotforgeTimings));
        const source = `p${width}.png`;
        const request = ['-m', module, '--threshold', '120', '--dither', 'floyd-steinberg'];
        const native = nativeMilliseconds([...request, '-o', 'out.lcm', source]) +
            nativeMilliseconds(['preview', '--scale', String(zoom), ...request, '-o', 'out.png', source]);
        rows.push({size: `${width}x${height} ${module}, zoom ${zoom}`, page_ms, native_ms: native,
            ratio: page_ms / native});
        if (screenshot && width === 128 && zoom === 4) {
            await page.screenshot({path: screenshot, fullPage: false});
        }
    }
}
console.log('| picture | page, input to preview drawn (median ms) | dotforge-cli convert + preview (ms) | ratio |');
console.log('|---|---:|---:|---:|');
for (const row of rows) {
    console.log(`| ${row.size} | ${row.page_ms.toFixed(1)} | ${row.native_ms.toFixed(1)} | ${row.ratio.toFixed(2)} |`);
}
await browser.close();
server.kill();
fs.rmSync(work, {recursive: true, force: true});
