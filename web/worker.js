// The page's worker: holds the core in WebAssembly and runs each call the page sends it, so that a long conversion
// never stops the page. Each message is {id, call, bytes, palette, words}; each answer {id, reply, output,
// preview}, the byte blocks handed over rather than copied.
'use strict';
importScripts('dotforge_web.js');

const loaded = DotforgeCore();

function copyIn(core, bytes) {
    if (!bytes || bytes.length === 0) {
        return 0;
    }
    const at = core._malloc(bytes.length);
    core.HEAPU8.set(bytes, at);
    return at;
}

function stringIn(core, text) {
    const size = core.lengthBytesUTF8(text) + 1;
    const at = core._malloc(size);
    core.stringToUTF8(text, at, size);
    return at;
}

function block(core, which) {
    const size = core._dotforge_block_size(which);
    return core.HEAPU8.slice(core._dotforge_block(which), core._dotforge_block(which) + size);
}

function run(core, message) {
    if (message.call === 'tables') {
        return {reply: JSON.parse(core.UTF8ToString(core._dotforge_tables()))};
    }
    if (message.call === 'targetName') {
        const name = stringIn(core, message.words);
        try {
            return {reply: core.UTF8ToString(core._dotforge_target_name(name))};
        } finally {
            core._free(name);
        }
    }
    const bytes = new Uint8Array(message.bytes || []);
    const palette = new Uint8Array(message.palette || []);
    const bytesAt = copyIn(core, bytes);
    const paletteAt = copyIn(core, palette);
    const words = stringIn(core, message.words.join('\n'));
    try {
        const call = message.call === 'decode' ? core._dotforge_decode : core._dotforge_convert;
        const reply = JSON.parse(core.UTF8ToString(call(bytesAt, bytes.length, paletteAt, palette.length, words)));
        return {reply, output: block(core, 0), preview: block(core, 1)};
    } finally {
        core._free(bytesAt);
        core._free(paletteAt);
        core._free(words);
    }
}

self.onmessage = async (event) => {
    const message = event.data;
    const core = await loaded;
    const started = performance.now();
    let answer;
    try {
        answer = run(core, message);
    } catch (failure) {
        // The core's own failures are replies; this is the worker itself failing (its memory, say).
        answer = {reply: {outcome: 'failed', messages: [{about: 'page', id: '{0}', fields: [String(failure)]}]}};
    }
    answer.id = message.id;
    answer.took = performance.now() - started;
    const transfer = [answer.output, answer.preview].filter(Boolean).map((bytes) => bytes.buffer);
    self.postMessage(answer, transfer);
};
