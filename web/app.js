// The page: its controls are made from the core's tables (modules, formats, ditherings, looks), which the worker
// reads from the core itself; every change asks the worker for the conversion and the preview again. Nothing is
// sent anywhere: the pictures are read with the File API and stay in this page.
import {Words, chooseLanguage, fill, languageNames, languages} from './texts.js';
import {storedZip} from './zip.js';

const $ = (id) => document.getElementById(id);

// ---- The worker, one call at a time ---------------------------------------------------------------------------
const worker = new Worker('worker.js');
let nextCall = 0;
const waiting = new Map();
worker.onmessage = (event) => {
    const answer = event.data;
    const resolve = waiting.get(answer.id);
    waiting.delete(answer.id);
    resolve(answer);
};
function ask(message) {
    const id = ++nextCall;
    return new Promise((resolve) => {
        waiting.set(id, resolve);
        worker.postMessage({...message, id});
    });
}

// ---- State -------------------------------------------------------------------------------------------------------
let tables = null;
let words = new Words('en');
const pictures = []; // {name, bytes, byColour: null (not yet decided) | true | false, answer, target}
let current = -1;
let palette = null; // {name, bytes}
let decodePalette = null;
let decodeSource = null; // {name, bytes} of a data file; null: the listing
let decodeAnswer = null;
// Since when the page waits for a preview: the input event that asked for it.
let askedAt = 0;
const timings = [];
window.dotforgeTimings = timings;

// Busy while a call is out; tests and scripts wait for data-state="idle".
let busy = 0;
function setBusy(change) {
    busy += change;
    document.body.dataset.state = busy > 0 ? 'busy' : 'idle';
}

function moduleRow() {
    return tables.modules.find((row) => row.name === $('module').value) || tables.modules[0];
}

// ---- Building the controls from the tables ------------------------------------------------------------------------
function option(value, text) {
    const element = document.createElement('option');
    element.value = value;
    element.textContent = text;
    return element;
}

function fillSelect(select, items, keep) {
    const before = keep ? select.value : undefined;
    select.replaceChildren(...items.map(([value, text]) => option(value, text)));
    if (before !== undefined && items.some(([value]) => value === before)) {
        select.value = before;
    }
}

function dithersFor(row) {
    // "none" is the table's first row, with the value "" as the CLI takes doing without.
    const names = [...row.dithers, ...(palette ? row.dithersWithPalette : [])].filter(
        (name) => name !== tables.dithers[0].name);
    return [['', words.label('none')], ...names.map((name) => [name, name])];
}

function buildControls() {
    fillSelect($('module'), tables.modules.map((row) => [row.name, `${row.name} — ${words.reword(row.help)}`]), true);
    fillSelect($('format'), tables.formats.map((row) => [row.name, `${row.name} — ${words.reword(row.help)}`]), true);
    fillSelect($('look'), tables.looks.map((name) => [name, name]), true);
    fillSelect($('asm-syntax'), tables.asmSyntaxes.map((row) => [row.name, `${row.name} — ${words.reword(row.help)}`]),
        true);
    fillSelect($('decode-module'),
        [['', words.label('fromTheTable')], ...tables.modules.map((row) => [row.name, row.name])], true);
    $('zoom').min = tables.limits.minScale;
    $('zoom').max = tables.limits.maxScale;
    for (const id of ['fit-width', 'fit-height']) {
        $(id).max = tables.limits.maxFitSide;
    }
    $('name').placeholder = tables.limits.defaultName;
    const accept = tables.pictures.flatMap((row) => row.patterns.map((pattern) => pattern.replace(/^\*/, '')));
    $('pictures').accept = accept.join(',');
    updateModuleControls();
}

function updateModuleControls() {
    const row = moduleRow();
    fillSelect($('dithering'), dithersFor(row), true);
    const byColour = $('by-colour').checked;
    const enable = (id, on) => {
        $(id).disabled = !on;
        $(id).closest('div').classList.toggle('disabled', !on);
    };
    enable('threshold', byColour && row.threshold);
    enable('dithering', byColour && $('dithering').options.length > 1);
    enable('linear', byColour);
    enable('serpentine', byColour);
    enable('palette', byColour && row.palette);
    enable('transparent-index', byColour && row.transparentIndex && palette !== null);
    enable('invert', row.invert);
    enable('background', row.background);
    const format = $('format').value;
    enable('attribute', format === 'header');
    enable('asm-syntax', format === 'asm');
    enable('base-address', format === 'ihex');
}

function translatePage() {
    document.documentElement.lang = words.language;
    for (const element of document.querySelectorAll('[data-text]')) {
        element.textContent = words.label(element.dataset.text);
    }
    for (const element of document.querySelectorAll('[data-aria]')) {
        element.setAttribute('aria-label', words.label(element.dataset.aria));
    }
    if (tables) {
        buildControls();
    }
    renderPictures();
    showCurrent();
    showDecode();
}

// ---- The request: the words of the dotforge-cli command line ---------------------------------------------------
function fit() {
    const width = $('fit-width').value.trim();
    const height = $('fit-height').value.trim();
    return width !== '' && height !== '' ? `${width}x${height}` : null;
}

// The conversion's words for a picture, as dotforge-cli takes them before SOURCE.
function convertWords(picture) {
    const row = moduleRow();
    const list = ['-m', row.name, '-f', $('format').value];
    const name = $('name').value.trim();
    if (name !== '' && name !== tables.limits.defaultName) {
        list.push('-n', name);
    }
    if (picture && picture.byColour) {
        const dither = $('dithering').value;
        const colours = row.palette && palette !== null;
        if (row.threshold) {
            list.push('--threshold', $('threshold').value);
        }
        if (dither !== '' && (row.dithers.includes(dither) || colours)) {
            list.push('--dither', dither);
        }
        if (colours) {
            list.push('--palette', palette.name);
            if (row.transparentIndex && $('transparent-index').value !== '' && $('transparent-index').value !== '255') {
                list.push('--transparent-index', $('transparent-index').value);
            }
        }
        if ($('linear').checked) {
            list.push('--linear');
        }
        if ($('serpentine').checked) {
            list.push('--serpentine');
        }
    }
    if (row.invert && $('invert').checked) {
        list.push('--invert');
    }
    if (row.background && $('background').value.trim() !== '') {
        list.push('--background', $('background').value.trim());
    }
    const format = $('format').value;
    if (format === 'header' && $('attribute').value !== '') {
        list.push('--attribute', $('attribute').value);
    }
    if (format === 'asm' && $('asm-syntax').value !== tables.asmSyntaxes[0].name) {
        list.push('--asm-syntax', $('asm-syntax').value);
    }
    if (format === 'ihex' && $('base-address').value.trim() !== '') {
        list.push('--base-address', $('base-address').value.trim());
    }
    const box = fit();
    if (box) {
        list.push('--fit', box);
    }
    if ($('rotate').value !== '') {
        list.push('--rotate', $('rotate').value);
    }
    if ($('flip').value !== '') {
        list.push('--flip', $('flip').value);
    }
    return list;
}

function previewWords() {
    const list = ['--scale', $('zoom').value, '--look', $('look').value];
    if ($('grid').checked) {
        list.push('--grid');
    }
    return list;
}

// The conversion's words that the preview command takes: all but the name and the format's own options.
function withoutFormatOptions(list) {
    const formatOnly = ['-n', '--attribute', '--asm-syntax', '--base-address'];
    return list.filter((word, i, all) => !formatOnly.includes(word) && !formatOnly.includes(all[i - 1]));
}

// A word as a POSIX shell takes it.
function shellWord(word) {
    return /^[A-Za-z0-9_@%+=:,./-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`;
}

function commandLines(picture) {
    const list = convertWords(picture);
    const source = shellWord(picture ? picture.name : 'picture.png');
    const module = list.slice(0, 2);
    const byColour = withoutFormatOptions(list.slice(4));
    return [
        ['dotforge-cli', ...list.map(shellWord), source].join(' '),
        ['dotforge-cli preview', ...module, ...previewWords(), ...byColour.map(shellWord),
            '-o', shellWord(picture ? picture.name.replace(/\.[^./]*$/, '') + '.preview.png' : 'picture.preview.png'),
            source].join(' '),
    ].join('\n');
}

// The dotforge_add_images call of a CMakeLists.txt: the array is named after the picture there, and the header's
// attribute is the function's ATTRIBUTE.
function cmakeCall(picture) {
    const list = convertWords(picture);
    const cmakeWord = (word) => (/[\s;"()#$\\]/.test(word) || word === '' ? JSON.stringify(word) : word);
    const keywords = {'--attribute': 'ATTRIBUTE'};
    const lines = ['dotforge_add_images(firmware', `    MODULE ${list[1]} FORMAT ${list[3]}`];
    const options = [];
    for (let i = 4; i < list.length; i += 1) {
        if (list[i] === '-n') {
            i += 1;
        } else if (keywords[list[i]]) {
            lines.push(`    ${keywords[list[i]]} ${cmakeWord(list[i + 1])}`);
            i += 1;
        } else {
            options.push(list[i]);
        }
    }
    if (options.length > 0) {
        lines.push(`    OPTIONS ${options.map(cmakeWord).join(' ')}`);
    }
    lines.push(`    FILES ${picture ? cmakeWord(picture.name) : 'picture.png'})`);
    return lines.join('\n');
}

// ---- Conversions -----------------------------------------------------------------------------------------------
function convert(picture, withPreview) {
    return ask({
        call: 'convert',
        bytes: picture.bytes,
        palette: palette ? palette.bytes : null,
        words: [...convertWords(picture), ...(withPreview ? previewWords() : [])],
    });
}

// Converts the picture as the page stands; a picture not yet decided is converted plain first and, where the
// module cannot take it as stored but would by its colours, by colour.
async function settle(picture, withPreview) {
    let answer = await convert(picture, withPreview);
    if (picture.byColour === null) {
        picture.byColour = Boolean(answer.reply.byColourWouldRead);
        if (picture.byColour) {
            answer = await convert(picture, withPreview);
        }
    }
    return answer;
}

// The newest state wins: while one run of `body` is under way, calls only mark that another is due. `body` is told
// whether one is due (so that it need not show what is already old) and returns false to stop.
function newestWins(body) {
    let running = false;
    let again = false;
    return async () => {
        if (running) {
            again = true;
            return;
        }
        running = true;
        setBusy(1);
        try {
            do {
                again = false;
                if ((await body(() => again)) === false) {
                    break;
                }
            } while (again);
        } finally {
            running = false;
            setBusy(-1);
        }
    };
}

const update = newestWins(async (due) => {
    const picture = pictures[current];
    if (!picture) {
        return false;
    }
    picture.answer = await settle(picture, true);
    if (!due()) {
        showCurrent();
        renderPictures();
    }
    return true;
});

function changed() {
    askedAt = performance.now();
    updateModuleControls();
    showCommands();
    update();
}

// ---- Showing ---------------------------------------------------------------------------------------------------
function messageLines(messages, names) {
    return (messages || []).map((message) => ({
        text: words.message(message, names[message.about] !== undefined ? names[message.about] : 'dotforge-cli'),
        warning: message.id.startsWith('warning:'),
    }));
}

function showMessages(element, lines) {
    element.replaceChildren(...lines.map((line) => {
        const div = document.createElement('div');
        div.textContent = line.text;
        div.className = line.warning ? 'warning' : '';
        return div;
    }));
}

function pictureMessages(picture) {
    if (!picture.answer) {
        return [];
    }
    return messageLines(picture.answer.reply.messages.filter((message) => message.about !== 'options'),
        {source: picture.name, palette: palette ? palette.name : ''});
}

function renderPictures() {
    const list = $('picture-list');
    list.replaceChildren(...pictures.map((picture, index) => {
        const item = document.createElement('li');
        item.classList.toggle('current', index === current);
        const reply = picture.answer && picture.answer.reply;
        item.classList.toggle('failed', Boolean(reply && reply.outcome !== 'converted'));
        const choose = document.createElement('button');
        choose.type = 'button';
        choose.textContent = picture.name;
        choose.setAttribute('aria-pressed', String(index === current));
        choose.onclick = () => select(index);
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = '×';
        remove.setAttribute('aria-label', `${words.label('remove')} ${picture.name}`);
        remove.onclick = () => removePicture(index);
        const messages = document.createElement('div');
        messages.className = 'messages';
        showMessages(messages, pictureMessages(picture));
        item.append(choose, ' ', remove, messages);
        return item;
    }));
}

function isText(bytes) {
    return bytes.every((byte) => byte === 9 || byte === 10 || byte === 13 || (byte >= 32 && byte < 127));
}

function outputText(bytes) {
    if (isText(bytes)) {
        // CR LF line ends, as every listing has them, shown as the lines they are.
        return new TextDecoder().decode(bytes).replace(/\r\n/g, '\n');
    }
    const lines = [fill(words.label('binary'), [String(bytes.length)])];
    for (let at = 0; at < bytes.length; at += 16) {
        lines.push(Array.from(bytes.subarray(at, at + 16), (byte) => byte.toString(16).padStart(2, '0')).join(' '));
    }
    return lines.join('\n');
}

function drawRgba(canvas, width, height, rgba) {
    canvas.width = width;
    canvas.height = height;
    if (width > 0 && height > 0) {
        canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset,
            rgba.byteLength), width, height), 0, 0);
    }
}

function showCommands() {
    const picture = pictures[current];
    $('command').value = tables ? commandLines(picture) : '';
    $('cmake').value = tables ? cmakeCall(picture) : '';
}

function showCurrent() {
    const picture = pictures[current];
    $('by-colour').checked = Boolean(picture && picture.byColour);
    if (tables) {
        updateModuleControls();
        showCommands();
    }
    const answer = picture && picture.answer;
    const reply = answer ? answer.reply : null;
    const converted = Boolean(reply && reply.outcome === 'converted');
    if (answer && reply.previewWidth) {
        drawRgba($('preview'), reply.previewWidth, reply.previewHeight, answer.preview);
    } else {
        drawRgba($('preview'), 0, 0, null);
    }
    if (answer && askedAt > 0) {
        const took = performance.now() - askedAt;
        timings.push(took);
        $('timing').textContent = fill(words.label('took'), [took.toFixed(1)]);
        askedAt = 0;
    }
    $('output').value = converted ? outputText(answer.output) : '';
    $('download').disabled = !converted;
    $('copy').disabled = !converted;
    $('download-all').disabled = pictures.length === 0;
    const options = reply ? reply.messages.filter((message) => message.about === 'options') : [];
    const lines = messageLines(options, {});
    const row = tables ? moduleRow() : null;
    if (picture && picture.byColour && row && row.palette && !row.threshold && palette === null) {
        lines.push({text: words.label('choosePalette'), warning: true});
    }
    showMessages($('option-messages'), lines);
    showMessages($('messages'), picture ? pictureMessages(picture) : []);
}

// ---- Pictures in -----------------------------------------------------------------------------------------------
async function addFiles(files) {
    const added = [];
    for (const file of files) {
        added.push({name: file.name || words.label('pastedName'), bytes: new Uint8Array(await file.arrayBuffer()),
            byColour: null, answer: null});
    }
    if (added.length === 0) {
        return;
    }
    pictures.push(...added);
    current = pictures.length - added.length;
    renderPictures();
    changed();
}

function select(index) {
    current = index;
    renderPictures();
    changed();
}

function removePicture(index) {
    pictures.splice(index, 1);
    current = Math.min(current, pictures.length - 1);
    renderPictures();
    showCurrent();
    if (current >= 0) {
        changed();
    }
}

function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function targetName(picture) {
    return (await ask({call: 'targetName', words: picture.name})).reply;
}

async function downloadCurrent() {
    const picture = pictures[current];
    if (picture && picture.answer && picture.answer.reply.outcome === 'converted') {
        download(await targetName(picture), picture.answer.output, 'application/octet-stream');
    }
}

// Every picture's output, each converted as it would be on its own, in one archive; pictures that fail are told
// beside themselves and left out.
async function downloadAll() {
    setBusy(1);
    try {
        const files = [];
        const taken = new Set();
        for (const picture of pictures) {
            picture.answer = await settle(picture, picture === pictures[current]);
            if (picture.answer.reply.outcome !== 'converted') {
                continue;
            }
            let name = await targetName(picture);
            for (let n = 2; taken.has(name); ++n) {
                name = (await targetName(picture)).replace(/(\.[^.]*)?$/, `-${n}$1`);
            }
            taken.add(name);
            files.push({name, bytes: picture.answer.output});
        }
        renderPictures();
        showCurrent();
        if (files.length > 0) {
            download('dotforge.zip', storedZip(files), 'application/zip');
        }
    } finally {
        setBusy(-1);
    }
}

async function copyOutput() {
    const text = $('output').value;
    try {
        await navigator.clipboard.writeText(text);
    } catch {
        $('output').select();
        document.execCommand('copy');
    }
    $('copied').textContent = words.label('copied');
    setTimeout(() => ($('copied').textContent = ''), 2000);
}

// ---- Decode ----------------------------------------------------------------------------------------------------
function decodeName() {
    return decodeSource ? decodeSource.name : words.label('listingName');
}

function decodeWords() {
    const list = [];
    if ($('decode-module').value !== '') {
        list.push('-m', $('decode-module').value);
    }
    if ($('decode-size').value.trim() !== '') {
        list.push('--size', $('decode-size').value.trim());
    }
    if (decodePalette) {
        list.push('--palette', decodePalette.name);
    }
    return list;
}

const decode = newestWins(async (due) => {
    const bytes = decodeSource ? decodeSource.bytes : new TextEncoder().encode($('listing').value);
    decodeAnswer = bytes.length === 0 ? null : await ask({
        call: 'decode', bytes, palette: decodePalette ? decodePalette.bytes : null, words: decodeWords()});
    if (!due()) {
        showDecode();
    }
    return true;
});

function showDecode() {
    const answer = decodeAnswer;
    const reply = answer ? answer.reply : null;
    if (reply && reply.previewWidth) {
        drawRgba($('decoded'), reply.previewWidth, reply.previewHeight, answer.preview);
        const scale = Math.max(1, Math.min(8, Math.floor(512 / Math.max(reply.previewWidth, reply.previewHeight))));
        $('decoded').style.width = `${reply.previewWidth * scale}px`;
    } else {
        drawRgba($('decoded'), 0, 0, null);
    }
    $('download-picture').disabled = !(answer && answer.output && answer.output.length > 0);
    const name = decodeName();
    showMessages($('decode-messages'), reply ? messageLines(reply.messages, {
        data: name, palette: decodePalette ? decodePalette.name : '', options: undefined,
        picture: name.replace(/\.[^./]*$/, '') + '.decoded.png'}) : []);
}

// ---- Wiring ----------------------------------------------------------------------------------------------------
function wire() {
    $('pictures').addEventListener('change', () => {
        addFiles([...$('pictures').files]);
        $('pictures').value = '';
    });
    document.addEventListener('dragover', (event) => {
        event.preventDefault();
        $('drop').classList.add('over');
    });
    document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        $('drop').classList.remove('over');
        addFiles([...event.dataTransfer.files]);
    });
    document.addEventListener('paste', (event) => {
        const files = [...(event.clipboardData ? event.clipboardData.files : [])];
        if (files.length > 0) {
            event.preventDefault();
            addFiles(files);
        }
    });
    for (const id of ['module', 'format', 'dithering', 'linear', 'serpentine', 'invert', 'rotate', 'flip', 'look',
        'grid', 'asm-syntax']) {
        $(id).addEventListener('change', changed);
    }
    for (const id of ['threshold', 'name', 'fit-width', 'fit-height', 'zoom', 'transparent-index', 'background',
        'attribute', 'base-address']) {
        $(id).addEventListener('input', changed);
    }
    $('threshold').addEventListener('input', () => ($('threshold-value').value = $('threshold').value));
    $('by-colour').addEventListener('change', () => {
        const picture = pictures[current];
        if (picture) {
            picture.byColour = $('by-colour').checked;
        }
        changed();
    });
    // The file an input has chosen, its name and bytes (no more than `most`); null when none.
    const chosen = async (id, most = Infinity) => {
        const file = $(id).files[0];
        return file ? {name: file.name, bytes: new Uint8Array(await file.slice(0, most).arrayBuffer())} : null;
    };
    $('palette').addEventListener('change', async () => {
        palette = await chosen('palette');
        changed();
    });
    $('copy').addEventListener('click', copyOutput);
    $('download').addEventListener('click', downloadCurrent);
    $('download-all').addEventListener('click', downloadAll);
    $('language').addEventListener('change', () => {
        words = new Words($('language').value);
        translatePage();
    });

    $('listing').addEventListener('input', () => {
        decodeSource = null;
        $('data').value = '';
        decode();
    });
    $('data').addEventListener('change', async () => {
        // No more than one byte past what the core reads of a data file, which is enough for it to refuse the file.
        decodeSource = await chosen('data', tables.limits.maxDataFile + 1);
        decode();
    });
    $('decode-palette').addEventListener('change', async () => {
        decodePalette = await chosen('decode-palette');
        decode();
    });
    $('decode-module').addEventListener('change', decode);
    $('decode-size').addEventListener('input', decode);
    $('download-picture').addEventListener('click', () => {
        if (decodeAnswer && decodeAnswer.output) {
            download(decodeName().replace(/\.[^./]*$/, '') + '.decoded.png', decodeAnswer.output, 'image/png');
        }
    });
}

async function start() {
    setBusy(1);
    const language = chooseLanguage(navigator.languages);
    fillSelect($('language'), languages.map((tag) => [tag, languageNames[tag]]));
    $('language').value = language;
    words = new Words(language);
    wire();
    tables = (await ask({call: 'tables'})).reply;
    // For scripts that drive the page (its tests among them): what the core offers.
    window.dotforgeTables = tables;
    translatePage();
    setBusy(-1);
}

start();
