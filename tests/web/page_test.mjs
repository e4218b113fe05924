// The page in a real headless Chromium, driven through its labelled controls, against dotforge-cli itself:
//
//   node page_test.mjs --site SITE --cli DOTFORGE_CLI --serve scripts/web-serve.sh
//       --images-module cmake/dotforgeImages.cmake [--cmake PATH] [--chromium PATH] [--only TEXT]
//
// One server (the one `make web-serve` starts) and one browser serve every case. Each case sets the page's
// controls, downloads what the page gives and compares it with what dotforge-cli writes for the same command
// line: the output's bytes, the preview's pixels against `dotforge-cli preview`'s PNG, the decoded picture
// against `dotforge-cli decode`'s, and the messages, English and Traditional Chinese, against the CLI's standard
// error. Every request must stay on the page's origin, and no case may leave an error or a warning on the console.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {bmp8, decodePngRgb, pngRgb, photo, truncated} from './pictures.mjs';

function argument(name, fallback) {
    const at = process.argv.indexOf(name);
    return at >= 0 ? process.argv[at + 1] : fallback;
}
const site = path.resolve(argument('--site'));
const cli = path.resolve(argument('--cli'));
const serve = path.resolve(argument('--serve'));
const chromium = argument('--chromium', 'chromium');
const cmake = argument('--cmake', 'cmake');
const imagesModule = path.resolve(argument('--images-module'));
const only = argument('--only', '');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dotforge-page-'));
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);

// ---- The fixtures, made here ------------------------------------------------------------------------------------
function put(name, bytes) {
    fs.writeFileSync(path.join(work, name), bytes);
    return path.join(work, name);
}
// An indexed logo: index 255 the background, odd width, a partial last page.
put('logo.bmp', bmp8(37, 13, (x, y) => ((x - 18) ** 2 + (y - 6) ** 2 < 30 || x === 0 || y === 12 ? x % 7 : 255)));
put('photo.png', pngRgb(48, 27, photo));
put('tiny.png', pngRgb(1, 1, () => [10, 200, 30]));
put('colours.gpl', 'GIMP Palette\nName: four\n#\n0 0 0 black\n255 255 255 white\n255 0 0 red\n0 0 255 blue\n');
// Hostile inputs.
put('wide.png', pngRgb(100000, 1, (x) => [x & 255, 0, 0]));
put('cut.bmp', truncated(bmp8(40, 30, (x) => x), 200));
put('photo.jpg', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0]));
put('huge.bmp', bmp8(32768, 32768, () => 0, {claimOnly: true}));
put('empty.png', Buffer.alloc(0));

function runCli(args, env = {}) {
    const result = spawnSync(cli, args, {cwd: work, env: {...process.env, LANGUAGE: '', LC_ALL: '', LANG: 'C.UTF-8',
        LC_MESSAGES: '', ...env}});
    return {status: result.status, stderr: result.stderr.toString(), stdout: result.stdout};
}

// ---- The page's server and the browser --------------------------------------------------------------------------
function startServer() {
    const server = spawn(serve, [site, '0'], {stdio: ['ignore', 'pipe', 'pipe']});
    return new Promise((resolve, reject) => {
        let seen = '';
        const look = (chunk) => {
            seen += chunk.toString();
            const port = /port (\d+)/.exec(seen);
            if (port && port[1] !== '0') {
                resolve({server, origin: `http://127.0.0.1:${port[1]}`});
            }
        };
        server.stdout.on('data', look);
        server.stderr.on('data', look);
        server.on('exit', (code) => reject(new Error(`the server stopped (${code}): ${seen}`)));
    });
}

const failures = [];
let passed = 0;
let consoleFaults = [];
let foreignRequests = [];

async function check(name, body) {
    if (only && !name.includes(only)) {
        return;
    }
    consoleFaults = [];
    try {
        await body();
        if (consoleFaults.length > 0) {
            throw new Error(`console: ${consoleFaults.join(' | ')}`);
        }
        passed += 1;
        console.log(`ok      ${name}`);
    } catch (failure) {
        failures.push(name);
        console.log(`FAILED  ${name}\n        ${String(failure.stack || failure).split('\n').join('\n        ')}`);
    }
}

function expectEqual(actual, expected, what) {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    if (a !== e) {
        throw new Error(`${what}:\n  page: ${a.slice(0, 400)}\n  cli:  ${e.slice(0, 400)}`);
    }
}

function expectBytes(actual, expected, what) {
    if (Buffer.compare(Buffer.from(actual), Buffer.from(expected)) !== 0) {
        throw new Error(`${what}: ${actual.length} bytes from the page, ${expected.length} from dotforge-cli, first ` +
            `difference at ${[...actual].findIndex((byte, i) => byte !== expected[i])}`);
    }
}

const {server, origin} = await startServer();
const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // As root Chromium starts only without its sandbox; users run these tests as themselves.
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-quic', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
const page = await browser.newPage();
await page.setViewport({width: 1100, height: 900});
page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning') {
        consoleFaults.push(`${message.type()}: ${message.text()}`);
    }
});
page.on('pageerror', (error) => consoleFaults.push(`page error: ${error.message}`));
page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') && !url.startsWith('data:')) {
        foreignRequests.push(url);
    }
});
const session = await page.createCDPSession();
await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});

async function idle() {
    await page.waitForFunction(() => document.body.dataset.state === 'idle', {timeout: 20000});
}

async function openPage() {
    await page.goto(origin + '/', {waitUntil: 'load'});
    await page.waitForFunction(() => window.dotforgeTables !== undefined && document.body.dataset.state === 'idle');
}

// The control whose accessible name is `name`, as a user's assistive technology finds it.
async function control(name) {
    // A file input is a button inside the input in the accessibility tree, which the query does not hand back:
    // it is found by the name it is given.
    const found = (await page.$(`::-p-aria(${JSON.stringify(name)})`)) ||
        (await page.$(`input[type="file"][aria-label=${JSON.stringify(name)}]`));
    if (!found) {
        throw new Error(`no control named "${name}"`);
    }
    return found;
}

async function setValue(name, value) {
    const element = await control(name);
    await element.evaluate((input, text) => {
        input.value = text;
        input.dispatchEvent(new Event(input.tagName === 'SELECT' ? 'change' : 'input', {bubbles: true}));
    }, String(value));
}

async function setChecked(name, on) {
    const element = await control(name);
    if ((await element.evaluate((input) => input.checked)) !== on) {
        await element.click();
    }
}

async function download(buttonName, fileName) {
    return downloadBy(async () => (await control(buttonName)).click(), fileName);
}

// The file that `act` downloads.
async function downloadBy(act, fileName) {
    for (const file of fs.readdirSync(downloads)) {
        fs.rmSync(path.join(downloads, file));
    }
    await act();
    const target = path.join(downloads, fileName);
    for (let waited = 0; waited < 10000; waited += 50) {
        if (fs.existsSync(target)) {
            return fs.readFileSync(target);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`no download ${fileName}: ${fs.readdirSync(downloads).join(', ')}`);
}

async function addPictures(...names) {
    const before = await page.$$eval('#picture-list li', (items) => items.length);
    await (await control('Pictures')).uploadFile(...names.map((name) => path.join(work, name)));
    await page.waitForFunction((count) => document.querySelectorAll('#picture-list li').length === count, {},
        before + names.length);
    await idle();
}

async function canvasPixels(name) {
    return page.evaluate((label) => {
        const canvas = [...document.querySelectorAll('canvas')].find((c) => c.getAttribute('aria-label') === label);
        if (canvas.width === 0 || canvas.height === 0) {
            return {width: canvas.width, height: canvas.height, rgba: []};
        }
        const context = canvas.getContext('2d');
        return {width: canvas.width, height: canvas.height,
            rgba: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data)};
    }, name);
}

async function pageMessages(selector) {
    return page.$$eval(`${selector} > div`, (lines) => lines.map((line) => line.textContent));
}

function cliLines(stderr) {
    return stderr.split('\n').filter((line) => line !== '' && !line.startsWith('usage:') && !line.startsWith(' '));
}

// One case: the options set through the page's controls, and the same as dotforge-cli's words.
async function setOptions(options) {
    await setValue('Module', options.module);
    await setValue('Format', options.format);
    await setValue('Name', options.name || '');
    await setChecked('By colour', Boolean(options.byColour));
    await setValue('Threshold', options.threshold || 128);
    await setValue('Dithering', options.dither || '');
    await setChecked('Linear light', Boolean(options.linear));
    await setChecked('Serpentine', Boolean(options.serpentine));
    await setChecked('Invert', Boolean(options.invert));
    await setValue('Background', options.background || '');
    await setValue('Attribute', options.attribute || '');
    await setValue('Asm syntax', options.asmSyntax || tables.asmSyntaxes[0].name);
    await setValue('Base address', options.baseAddress || '');
    await setValue('Fit width', options.fit ? options.fit[0] : '');
    await setValue('Fit height', options.fit ? options.fit[1] : '');
    await setValue('Rotate', options.rotate || '');
    await setValue('Flip', options.flip || '');
    await setValue('Look', options.look || 'lcd');
    await setValue('Zoom', options.zoom || 4);
    await setChecked('Grid', Boolean(options.grid));
    await idle();
}

function cliWords(options) {
    const words = ['-m', options.module, '-f', options.format];
    if (options.name) {
        words.push('-n', options.name);
    }
    for (const [key, flag] of [['threshold', '--threshold'], ['dither', '--dither'], ['palette', '--palette']]) {
        if (options[key]) {
            words.push(flag, String(options[key]));
        }
    }
    for (const [key, flag] of [['linear', '--linear'], ['serpentine', '--serpentine'], ['invert', '--invert']]) {
        if (options[key]) {
            words.push(flag);
        }
    }
    if (options.background) {
        words.push('--background', options.background);
    }
    if (options.attribute) {
        words.push('--attribute', options.attribute);
    }
    if (options.asmSyntax) {
        words.push('--asm-syntax', options.asmSyntax);
    }
    if (options.baseAddress) {
        words.push('--base-address', options.baseAddress);
    }
    if (options.fit) {
        words.push('--fit', options.fit.join('x'));
    }
    if (options.rotate) {
        words.push('--rotate', options.rotate);
    }
    if (options.flip) {
        words.push('--flip', options.flip);
    }
    return words;
}

function previewWords(options) {
    const formatOnly = ['-n', '--attribute', '--asm-syntax', '--base-address'];
    const byColour = cliWords(options).slice(4).filter((word, i, all) => !formatOnly.includes(word) &&
        !formatOnly.includes(all[i - 1]));
    return ['preview', '-m', options.module, '--scale', String(options.zoom || 4), '--look', options.look || 'lcd',
        ...(options.grid ? ['--grid'] : []), ...byColour];
}

function rgbaOf(rgb) {
    const rgba = [];
    for (let i = 0; i < rgb.length; i += 3) {
        rgba.push(rgb[i], rgb[i + 1], rgb[i + 2], 255);
    }
    return rgba;
}

async function conversionCase(picture, options) {
    const words = cliWords(options);
    await check(`convert ${picture} ${words.join(' ')}`, async () => {
        await openPage();
        if (options.palette) {
            await (await control('Palette')).uploadFile(path.join(work, options.palette));
        }
        await addPictures(picture);
        await setOptions(options);
        const target = picture.replace(/\.[^.]*$/, '') + '.lcm';
        const made = runCli([...words, '-o', `cli-${target}`, picture]);
        expectEqual(made.status, 0, `dotforge-cli's exit status (${made.stderr})`);
        const command = await (await control('Command line')).evaluate((text) => text.value.split('\n')[0]);
        expectEqual(command, ['dotforge-cli', ...words, picture].join(' '), 'the command line');
        expectBytes(await download('Download', target), fs.readFileSync(path.join(work, `cli-${target}`)),
            'the downloaded output');
        const previewed = runCli([...previewWords(options), '-o', 'cli-preview.png', picture]);
        expectEqual(previewed.status, 0, `dotforge-cli preview's exit status (${previewed.stderr})`);
        const expected = decodePngRgb(fs.readFileSync(path.join(work, 'cli-preview.png')));
        const drawn = await canvasPixels('Preview');
        expectEqual([drawn.width, drawn.height], [expected.width, expected.height], 'the preview\'s size');
        expectBytes(drawn.rgba, rgbaOf(expected.rgb), 'the preview\'s pixels');
    });
}

await openPage();
const tables = await page.evaluate(() => window.dotforgeTables);

// Every module with every format, on the indexed logo as it is stored.
for (const module of tables.modules) {
    for (const format of tables.formats.filter((row) => row.onlyModule === '' || row.onlyModule === module.name)) {
        await conversionCase('logo.bmp', {module: module.name, format: format.name});
    }
}
// By colour, with each module's own options, each dithering it takes and the edits.
for (const module of tables.modules) {
    const base = {module: module.name, format: tables.formats[0].name, byColour: true};
    if (module.threshold) {
        base.threshold = 100;
    }
    if (module.palette) {
        base.palette = 'colours.gpl';
    }
    await conversionCase('photo.png', base);
    for (const dither of [...module.dithers, ...module.dithersWithPalette]) {
        if (dither !== tables.dithers[0].name) {
            await conversionCase('photo.png', {...base, dither, name: 'art', look: 'oled', zoom: 2});
        }
    }
    const diffusing = tables.dithers.find((row) => row.diffuses && [...module.dithers,
        ...module.dithersWithPalette].includes(row.name));
    if (diffusing) {
        await conversionCase('photo.png', {...base, dither: diffusing.name, linear: true, serpentine: true,
            fit: [30, 20], rotate: '90', flip: 'h', grid: true, zoom: 5, look: 'paper'});
    }
    if (module.invert) {
        await conversionCase('logo.bmp', {module: module.name, format: 'asm', invert: true, flip: 'v', zoom: 1});
    }
}
// The format options, each with its format, and a background for the modules that take one.
for (const syntax of tables.asmSyntaxes.slice(1)) {
    await conversionCase('logo.bmp', {module: 'mono', format: 'asm', asmSyntax: syntax.name});
}
if (tables.formats.some((row) => row.name === 'header')) {
    await conversionCase('logo.bmp', {module: 'mono', format: 'header', attribute: 'PROGMEM', name: 'logo'});
}
if (tables.formats.some((row) => row.name === 'ihex')) {
    await conversionCase('photo.png', {module: tables.modules[tables.modules.length - 1].name, format: 'ihex',
        baseAddress: '0x08000000'});
}
for (const module of tables.modules.filter((row) => row.background)) {
    await conversionCase('photo.png', {module: module.name, format: 'c', background: 'FF8000'});
}
await conversionCase('tiny.png', {module: tables.modules[tables.modules.length - 1].name, format: 'bin',
    byColour: true, threshold: tables.modules[tables.modules.length - 1].threshold ? 128 : undefined,
    palette: tables.modules[tables.modules.length - 1].palette ? 'colours.gpl' : undefined});

// A picture in true colour turns "By colour" on by itself for a module that converts it by the threshold.
await check('by colour turns itself on for a picture in true colour', async () => {
    await openPage();
    const mono = tables.modules.find((row) => row.threshold);
    await setValue('Module', mono.name);
    await addPictures('photo.png');
    expectEqual(await (await control('By colour')).evaluate((box) => box.checked), true, 'By colour');
    await addPictures('logo.bmp');
    expectEqual(await (await control('By colour')).evaluate((box) => box.checked), false,
        'By colour for the indexed picture');
});

// Download all: one archive of every picture's output, each as dotforge-cli makes it.
await check('download all gives every output in one archive', async () => {
    await openPage();
    const mono = tables.modules.find((row) => row.threshold);
    await setValue('Module', mono.name);
    await setValue('Format', 'c');
    await addPictures('logo.bmp', 'photo.png', 'cut.bmp');
    const archive = await download('Download all', 'dotforge.zip');
    const listed = execFileSync('unzip', ['-Z1', '-'], {input: archive, stdio: ['pipe', 'pipe', 'ignore']});
    fs.writeFileSync(path.join(work, 'all.zip'), archive);
    expectEqual(execFileSync('unzip', ['-Z1', path.join(work, 'all.zip')]).toString().trim().split('\n'),
        ['logo.lcm', 'photo.lcm'], `the archive's files (${listed.length})`);
    execFileSync('unzip', ['-o', '-q', path.join(work, 'all.zip'), '-d', path.join(work, 'unzipped')]);
    runCli(['-m', mono.name, '-f', 'c', '-o', 'cli-logo.lcm', 'logo.bmp']);
    runCli(['-m', mono.name, '-f', 'c', '--threshold', '128', '-o', 'cli-photo.lcm', 'photo.png']);
    for (const name of ['logo', 'photo']) {
        expectBytes(fs.readFileSync(path.join(work, 'unzipped', `${name}.lcm`)),
            fs.readFileSync(path.join(work, `cli-${name}.lcm`)), `${name}.lcm in the archive`);
    }
});

// Hostile inputs: each told beside its picture as dotforge-cli tells it, in both languages, and the page goes on.
const hostile = [
    {picture: 'wide.png', module: 'mono', byColour: false},
    {picture: 'wide.png', module: 'mono', byColour: true},
    {picture: 'cut.bmp', module: 'color'},
    {picture: 'photo.jpg', module: 'color'},
    {picture: 'huge.bmp', module: 'mono', byColour: true},
    {picture: 'empty.png', module: 'color'},
    {picture: 'photo.png', module: 'color'},
];
for (const [language, env] of [['en', {}], ['zh-TW', {LANGUAGE: 'zh_TW', LANG: 'zh_TW.UTF-8'}]]) {
    for (const hostileCase of hostile) {
        await check(`${language}: ${hostileCase.picture} to ${hostileCase.module}${hostileCase.byColour ? ' by colour' : ''}`,
            async () => {
                await openPage();
                await setValue('Module', hostileCase.module);
                await addPictures(hostileCase.picture);
                await setChecked('By colour', Boolean(hostileCase.byColour));
                await idle();
                // The language switched afterwards: the messages follow it.
                await setValue('Language', language);
                const words = ['-m', hostileCase.module, ...(hostileCase.byColour ? ['--threshold', '128'] : []),
                    '-o', 'hostile.lcm', hostileCase.picture];
                const told = runCli(words, env);
                expectEqual(told.status, 1, 'dotforge-cli\'s exit status');
                expectEqual(await pageMessages('#picture-list li .messages'), cliLines(told.stderr),
                    'the messages beside the picture');
                // The page goes on: the next picture converts.
                await page.select('#language', 'en');
                await page.select('#module', 'color');
                await addPictures('logo.bmp');
                const converted = await page.evaluate(() => document.getElementById('output').value.length);
                if (converted === 0) {
                    throw new Error('no output for a good picture after the hostile one');
                }
            });
    }
}

// The dotforge_add_images call the page shows, run by CMake in a project of its own: the build gives the bytes
// the page downloads, the format's attribute given as the function's ATTRIBUTE.
await check('the dotforge_add_images call builds what the page gives', async () => {
    await openPage();
    await addPictures('logo.bmp');
    await setOptions({module: 'rgb565', format: 'header', attribute: '__attribute__((aligned(4)))', name: 'logo',
        invert: false});
    const call = await (await control('CMake')).evaluate((text) => text.value);
    for (const keyword of ['MODULE rgb565', 'FORMAT header', 'ATTRIBUTE "__attribute__((aligned(4)))"']) {
        if (!call.includes(keyword)) {
            throw new Error(`no ${keyword} in the call:\n${call}`);
        }
    }
    const downloaded = await download('Download', 'logo.lcm');
    const project = path.join(work, 'cmake-project');
    fs.mkdirSync(project, {recursive: true});
    fs.copyFileSync(path.join(work, 'logo.bmp'), path.join(project, 'logo.bmp'));
    fs.writeFileSync(path.join(project, 'empty.c'), 'int empty;\n');
    fs.writeFileSync(path.join(project, 'CMakeLists.txt'), ['cmake_minimum_required(VERSION 3.25)',
        'project(page_call C)', `include(${JSON.stringify(imagesModule)})`, 'add_library(firmware STATIC empty.c)',
        call, ''].join('\n'));
    const built = path.join(work, 'cmake-build');
    execFileSync(cmake, ['-S', project, '-B', built, '-G', 'Ninja', `-DDOTFORGE_CLI_EXECUTABLE=${cli}`],
        {stdio: 'ignore'});
    execFileSync(cmake, ['--build', built], {stdio: 'ignore'});
    const made = execFileSync('find', [built, '-name', 'logo.h']).toString().trim().split('\n').filter(Boolean);
    expectEqual(made.length, 1, 'the headers the build made');
    expectBytes(fs.readFileSync(made[0]), downloaded, 'the header the build made');
});

// By keyboard alone: every control is reached by Tab, and a conversion and its download are done with keys.
async function focusedId() {
    return page.evaluate(() => document.activeElement ? document.activeElement.id : '');
}
async function tabTo(id) {
    for (let presses = 0; presses < 80; ++presses) {
        if ((await focusedId()) === id) {
            return;
        }
        await page.keyboard.press('Tab');
    }
    throw new Error(`Tab never reaches #${id}`);
}
await check('every control is reached by Tab', async () => {
    await openPage();
    await addPictures('logo.bmp');
    const controls = await page.$$eval('input, select, textarea, button', (all) => all.filter((element) =>
        !element.disabled && element.getClientRects().length > 0).map((element) => element.id));
    const reached = new Set();
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    for (let presses = 0; presses < controls.length * 2 + 10; ++presses) {
        await page.keyboard.press('Tab');
        reached.add(await focusedId());
    }
    expectEqual(controls.filter((id) => !reached.has(id)), [], 'the controls Tab does not reach');
});
await check('a conversion and its download by keyboard alone', async () => {
    await openPage();
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await tabTo('pictures');
    // The file chooser opens from the keyboard; what it picks is the system's dialog's business.
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
    await chooser.accept([path.join(work, 'photo.png')]);
    await page.waitForFunction(() => document.querySelectorAll('#picture-list li').length === 1);
    await idle();
    const choose = async (id, value) => {
        await tabTo(id);
        for (let presses = 0; presses < 20 && (await page.$eval(`#${id}`, (select) => select.value)) !== value;
            ++presses) {
            await page.keyboard.press('ArrowDown');
        }
        expectEqual(await page.$eval(`#${id}`, (select) => select.value), value, `#${id} chosen by keys`);
    };
    await choose('module', 'mono');
    await choose('format', 'asm');
    await idle();
    await tabTo('by-colour');
    if (!(await page.$eval('#by-colour', (box) => box.checked))) {
        await page.keyboard.press('Space');
    }
    await tabTo('threshold');
    for (let presses = 0; presses < 28; ++presses) {
        await page.keyboard.press('ArrowLeft');
    }
    await tabTo('invert');
    await page.keyboard.press('Space');
    await idle();
    await tabTo('download');
    const downloaded = await downloadBy(() => page.keyboard.press('Enter'), 'photo.lcm');
    const made = runCli(['-m', 'mono', '-f', 'asm', '--threshold', '100', '--invert', '-o', 'cli-keys.lcm',
        'photo.png']);
    expectEqual(made.status, 0, `dotforge-cli's exit status (${made.stderr})`);
    expectBytes(downloaded, fs.readFileSync(path.join(work, 'cli-keys.lcm')), 'the download');
});

// At a phone's width: nothing scrolls sideways, and every main control is on the screen and works.
await check('at a phone\'s width', async () => {
    await page.setViewport({width: 375, height: 740, isMobile: true, hasTouch: true});
    try {
        await openPage();
        await addPictures('logo.bmp');
        runCli(['-m', 'mono', '-f', 'c', '-o', 'phone.c', 'logo.bmp']);
        await setValue('Listing', fs.readFileSync(path.join(work, 'phone.c'), 'latin1'));
        await idle();
        const wide = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
        if (wide[0] > wide[1]) {
            throw new Error(`the page is ${wide[0]} pixels wide in a window of ${wide[1]}`);
        }
        for (const name of ['Pictures', 'Module', 'Format', 'Name', 'By colour', 'Invert', 'Fit width', 'Fit height',
            'Rotate', 'Flip', 'Preview', 'Look', 'Output', 'Download', 'Download all', 'Command line', 'Language',
            'Listing', 'Data', 'Decoded', 'Download picture']) {
            const element = await control(name);
            await element.scrollIntoView();
            const box = await element.evaluate((node) => {
                const rect = node.getBoundingClientRect();
                return {left: rect.left, right: rect.right, width: rect.width, height: rect.height};
            });
            if (box.left < 0 || box.right > 375 || box.height <= 0 || box.width <= 0) {
                throw new Error(`"${name}" is not wholly on the screen: ${JSON.stringify(box)}`);
            }
        }
        await setValue('Module', 'mono');
        await setValue('Format', 'c');
        await idle();
        const downloaded = await downloadBy(async () => (await control('Download')).tap(), 'logo.lcm');
        runCli(['-m', 'mono', '-f', 'c', '-o', 'cli-phone.lcm', 'logo.bmp']);
        expectBytes(downloaded, fs.readFileSync(path.join(work, 'cli-phone.lcm')), 'the download');
    } finally {
        await page.setViewport({width: 1100, height: 900});
    }
});

// A request that the module does not take is told as dotforge-cli tells it.
await check('an option the module does not take', async () => {
    await openPage();
    await setValue('Module', 'color');
    await addPictures('logo.bmp');
    await setValue('Rotate', '90');
    await (await control('Palette')).uploadFile(path.join(work, 'colours.gpl'));
    await setChecked('By colour', true);
    await setChecked('Linear light', true);
    await idle();
    const told = runCli(['-m', 'color', '--palette', 'colours.gpl', '--linear', '--rotate', '90', 'logo.bmp']);
    expectEqual(told.status, 2, 'dotforge-cli\'s exit status');
    const line = cliLines(told.stderr)[0].replace(/^dotforge-cli: /, '');
    expectEqual(await pageMessages('#option-messages'), [`dotforge-cli: ${line}`], 'the message');
});

// Data a format cannot carry with its options is told beside the picture, as dotforge-cli tells it.
for (const [picture, module] of [['logo.bmp', 'mono'], ['photo.png', 'rgb565']]) {
    await check(`Intel HEX past its last address, ${module}`, async () => {
        await openPage();
        await addPictures(picture);
        await setOptions({module, format: 'ihex', baseAddress: '0xFFFFFFF0', byColour: picture === 'photo.png' &&
            module === 'mono'});
        const told = runCli(['-m', module, '-f', 'ihex', '--base-address', '0xFFFFFFF0', '-o', 'past.hex', picture]);
        expectEqual(told.status, 1, 'dotforge-cli\'s exit status');
        expectEqual(await pageMessages('#picture-list li .messages'), cliLines(told.stderr),
            'the messages beside the picture');
    });
}

// A value an option does not take is told after the option's name, as dotforge-cli tells it.
await check('a fit of no width', async () => {
    await openPage();
    await setValue('Module', 'mono');
    await addPictures('photo.png');
    await setValue('Fit width', '0');
    await setValue('Fit height', '5');
    await idle();
    const told = runCli(['-m', 'mono', '--threshold', '128', '--fit', '0x5', 'photo.png']);
    expectEqual(told.status, 2, 'dotforge-cli\'s exit status');
    expectEqual(await pageMessages('#option-messages'), cliLines(told.stderr), 'the message');
});

// Decode: pasted listings and a binary data file give dotforge-cli decode's picture.
async function decodeCase(name, prepare) {
    await check(`decode ${name}`, async () => {
        await openPage();
        const {cliArgs, fileName} = await prepare();
        const made = runCli(['decode', ...cliArgs, '-o', 'cli-decoded.png']);
        expectEqual(made.status, 0, `dotforge-cli decode's exit status (${made.stderr})`);
        const expected = fs.readFileSync(path.join(work, 'cli-decoded.png'));
        expectBytes(await download('Download picture', fileName), expected, 'the decoded picture');
        const drawn = await canvasPixels('Decoded');
        const picture = decodePngRgb(expected);
        expectEqual([drawn.width, drawn.height], [picture.width, picture.height], 'the decoded canvas\'s size');
        expectBytes(drawn.rgba, rgbaOf(picture.rgb), 'the decoded canvas\'s pixels');
    });
}
// A C listing of every module's data (a panel module's header names it), the Asm listing in each syntax, and
// binary data of each module with its size; the panel modules' pictures from the photo.
const panel = (module) => !tables.modules.find((row) => row.name === module).indexed;
const decodeSourceOf = (module) => (panel(module) ? 'photo.png' : 'logo.bmp');
const decodeListings = [
    ...tables.modules.map((row) => ({module: row.name, format: 'c', words: []})),
    ...tables.asmSyntaxes.map((syntax, i) => ({module: tables.modules[i % tables.modules.length].name, format: 'asm',
        words: ['--asm-syntax', syntax.name]})),
    {module: tables.modules[tables.modules.length - 1].name, format: 'asm', words: []},
];
for (const {module, format, words} of decodeListings) {
    await decodeCase(`a pasted ${format} listing ${words.join(' ')} of the ${module} module`, async () => {
        const made = runCli(['-m', module, '-f', format, ...words, '-o', `listing.${format}`, decodeSourceOf(module)]);
        expectEqual(made.status, 0, `dotforge-cli's exit status (${made.stderr})`);
        const text = fs.readFileSync(path.join(work, `listing.${format}`), 'latin1');
        await setValue('Listing', text);
        await idle();
        return {cliArgs: [`listing.${format}`], fileName: 'listing.decoded.png'};
    });
}
for (const {name: module} of tables.modules.filter((row) => row.name !== 'color')) {
    await decodeCase(`binary data of the ${module} module with its size`, async () => {
        const source = decodeSourceOf(module);
        const size = panel(module) ? '48x27' : '37x13';
        runCli(['-m', module, '-f', 'bin', '-o', 'data.bin', source]);
        await (await control('Data')).uploadFile(path.join(work, 'data.bin'));
        await setValue('Module of the data', module);
        await setValue('Size (binary data)', size);
        await idle();
        return {cliArgs: ['-m', module, '--size', size, 'data.bin'], fileName: 'data.decoded.png'};
    });
}
// What decode refuses, told as dotforge-cli tells it: a panel module's data of the wrong size, a module that the
// listing's header contradicts, a size the main form's modules do not take; and the warnings of the set bits a
// picture cannot hold, in a row's padding and below a monochrome picture's last row.
const panelModule = tables.modules.find((row) => !row.indexed).name;
const decodeRefusals = [
    {name: 'data of the wrong size', file: 'short.bin', bytes: Buffer.alloc(7, 0x5a),
        words: ['-m', panelModule, '--size', '4x4']},
    {name: 'a module the header contradicts', file: 'named.c', listing: [panelModule, 'c'], words: ['-m', 'gray8']},
    {name: 'a size past the main form', file: 'large.bin', bytes: Buffer.alloc(4), words: ['-m', 'mono', '--size',
        '400x2']},
    {name: 'set bits in the padding', file: 'padded.bin', bytes: Buffer.alloc(2, 0xff), words: ['-m', 'mono-rows',
        '--size', '5x2'], decoded: true},
    {name: 'set bits below the last row', file: 'paged.bin', bytes: Buffer.alloc(3, 0xff), words: ['-m', 'mono',
        '--size', '3x3'], decoded: true},
];
for (const refusal of decodeRefusals) {
    await check(`decode tells of ${refusal.name}`, async () => {
        await openPage();
        if (refusal.listing) {
            runCli(['-m', refusal.listing[0], '-f', refusal.listing[1], '-o', refusal.file, 'photo.png']);
        } else {
            fs.writeFileSync(path.join(work, refusal.file), refusal.bytes);
        }
        await (await control('Data')).uploadFile(path.join(work, refusal.file));
        const module = refusal.words[refusal.words.indexOf('-m') + 1];
        await setValue('Module of the data', module);
        const size = refusal.words.indexOf('--size');
        await setValue('Size (binary data)', size >= 0 ? refusal.words[size + 1] : '');
        await idle();
        const told = runCli(['decode', ...refusal.words, refusal.file]);
        expectEqual(told.status === 0, Boolean(refusal.decoded), 'dotforge-cli decode\'s exit status');
        if (cliLines(told.stderr).length === 0) {
            throw new Error('dotforge-cli decode told nothing');
        }
        expectEqual(await pageMessages('#decode-messages'), cliLines(told.stderr), 'the messages');
    });
}
await check('decode of a listing with a fault tells its line and column', async () => {
    await openPage();
    fs.writeFileSync(path.join(work, 'listing.txt'), 'const unsigned char PIC[3]={ /* 1 x 3 */\r\n 0x01,0x02 };\r\n');
    await setValue('Listing', fs.readFileSync(path.join(work, 'listing.txt'), 'latin1'));
    await idle();
    const told = runCli(['decode', 'listing.txt']);
    expectEqual(await pageMessages('#decode-messages'), cliLines(told.stderr), 'the messages');
});

// The names the page promises, found as a user's tools find them.
await check('every control has its name', async () => {
    await openPage();
    for (const name of ['Pictures', 'Module', 'Format', 'Threshold', 'Dithering', 'Linear light', 'Serpentine',
        'Invert', 'Palette', 'Fit width', 'Fit height', 'Rotate', 'Flip', 'Name', 'By colour', 'Preview', 'Look',
        'Output', 'Download', 'Download all', 'Command line', 'Language', 'Listing', 'Data', 'Decoded',
        'Download picture']) {
        await control(name);
    }
    const values = await page.evaluate(() => ['module', 'dithering', 'rotate', 'flip'].map((id) =>
        [...document.getElementById(id).options].map((item) => item.value)));
    expectEqual(values[0], tables.modules.map((row) => row.name), 'the modules\' values');
    expectEqual(values[2], ['', '90', '180', '270'], 'the rotations\' values');
    expectEqual(values[3], ['', 'h', 'v'], 'the flips\' values');
});

// The page in Traditional Chinese where the browser asks for it.
await check('the browser\'s language chooses the page\'s', async () => {
    const other = await browser.newPage();
    await other.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['zh-TW', 'en']}));
    await other.goto(origin + '/');
    await other.waitForFunction(() => window.dotforgeTables !== undefined);
    expectEqual(await other.evaluate(() => [document.documentElement.lang, document.getElementById('language').value]),
        ['zh-TW', 'zh-TW'], 'the language');
    await other.close();
});

await check('no request left the page\'s origin', async () => {
    expectEqual(foreignRequests, [], 'requests elsewhere');
});

await browser.close();
server.kill();
fs.rmSync(work, {recursive: true, force: true});
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 && passed > 0 ? 0 : 1);
