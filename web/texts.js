// The page's words in each of its languages: its own labels here, and dotforge-cli's messages from the CLI's
// catalogues (catalogue.js, made from po/*.po at build time), put together as the CLI puts them.
import {catalogues} from './catalogue.js';

// The page's own texts, English first; each other language needs every key.
const labels = {
    en: {
        title: 'Dotforge',
        tagline: 'Pictures into the bytes a graphic LCD module shows. Everything runs in this page; no picture leaves it.',
        pictures: 'Pictures',
        picturesHint: 'Drop BMP or PNG pictures here, choose them, or paste one.',
        module: 'Module',
        format: 'Format',
        byColour: 'By colour',
        threshold: 'Threshold',
        dithering: 'Dithering',
        linear: 'Linear light',
        serpentine: 'Serpentine',
        invert: 'Invert',
        background: 'Background',
        attribute: 'Attribute',
        asmSyntax: 'Asm syntax',
        baseAddress: 'Base address',
        palette: 'Palette',
        transparentIndex: 'Transparent index',
        fitWidth: 'Fit width',
        fitHeight: 'Fit height',
        rotate: 'Rotate',
        flip: 'Flip',
        none: 'none',
        flipH: 'left to right',
        flipV: 'top to bottom',
        name: 'Name',
        preview: 'Preview',
        look: 'Look',
        zoom: 'Zoom',
        grid: 'Grid',
        output: 'Output',
        copy: 'Copy',
        copied: 'Copied.',
        download: 'Download',
        downloadAll: 'Download all',
        commandLine: 'Command line',
        cmake: 'CMake',
        language: 'Language',
        conversion: 'Conversion',
        decode: 'Decode',
        listing: 'Listing',
        data: 'Data',
        decodeModule: 'Module of the data',
        size: 'Size (binary data)',
        decodePalette: 'Palette of the data',
        decoded: 'Decoded',
        downloadPicture: 'Download picture',
        remove: 'Remove',
        binary: '{0} bytes of binary data:',
        choosePalette: 'By colour, the color module takes its colours from a palette: choose one.',
        took: 'drawn in {0} ms',
        fromTheTable: 'automatic',
        pastedName: 'pasted.png',
        listingName: 'listing.txt',
    },
    'zh-TW': {
        title: 'Dotforge',
        tagline: '把圖形轉成繪圖型 LCD 模組顯示的位元組。一切都在本頁中執行，圖形不會離開本頁。',
        pictures: '圖形',
        picturesHint: '把 BMP 或 PNG 圖形拖放到這裡、選擇檔案，或貼上一張。',
        module: '模組',
        format: '格式',
        byColour: '依顏色',
        threshold: '臨界值',
        dithering: '抖色',
        linear: '線性光',
        serpentine: '蛇形掃描',
        invert: '反相',
        background: '背景色',
        attribute: '屬性',
        asmSyntax: '組合語言語法',
        baseAddress: '起始位址',
        palette: '調色盤',
        transparentIndex: '透明索引',
        fitWidth: '縮放寬度',
        fitHeight: '縮放高度',
        rotate: '旋轉',
        flip: '翻轉',
        none: '無',
        flipH: '左右',
        flipV: '上下',
        name: '名稱',
        preview: '預覽',
        look: '外觀',
        zoom: '放大',
        grid: '格線',
        output: '輸出',
        copy: '複製',
        copied: '已複製。',
        download: '下載',
        downloadAll: '全部下載',
        commandLine: '命令列',
        cmake: 'CMake',
        language: '語言',
        conversion: '轉換',
        decode: '解碼',
        listing: '清單',
        data: '資料',
        decodeModule: '資料的模組',
        size: '大小（二進位資料）',
        decodePalette: '資料的調色盤',
        decoded: '解碼結果',
        downloadPicture: '下載圖形',
        remove: '移除',
        binary: '{0} 位元組的二進位資料：',
        choosePalette: 'color 模組依顏色轉換時，顏色取自調色盤：請選擇一個。',
        took: '繪製用時 {0} 毫秒',
        fromTheTable: '自動',
        pastedName: 'pasted.png',
        listingName: 'listing.txt',
    },
};

export const languages = Object.keys(labels);
export const languageNames = {en: 'English', 'zh-TW': '繁體中文'};

// The first of the browser's languages the page speaks: zh-TW for zh-TW, zh-Hant and zh-HK alike; English else.
export function chooseLanguage(wanted) {
    for (const tag of wanted || []) {
        const lower = tag.toLowerCase();
        if (lower.startsWith('zh') && !/^zh-(cn|sg|hans)/.test(lower)) {
            return 'zh-TW';
        }
        if (lower.startsWith('en')) {
            return 'en';
        }
    }
    return 'en';
}

export function fill(text, fields) {
    return text.replace(/\{(\d)\}/g, (all, n) => (fields[Number(n)] !== undefined ? fields[Number(n)] : all));
}

// Matches `text` against a message id with fields ({0}, {1}), each field the shortest text that lets the rest
// match, as the CLI matches the English texts the core writes; the fields, or null.
function match(id, text) {
    const parts = id.split(/(\{\d\})/);
    const fields = [];
    const walk = (part, at) => {
        if (part === parts.length) {
            return at === text.length;
        }
        const piece = parts[part];
        const field = /^\{(\d)\}$/.exec(piece);
        if (!field) {
            return text.startsWith(piece, at) && walk(part + 1, at + piece.length);
        }
        for (let end = at; end <= text.length; ++end) {
            if (walk(part + 1, end)) {
                fields[Number(field[1])] = text.slice(at, end);
                return true;
            }
        }
        return false;
    };
    return walk(0, 0) ? fields : null;
}

export class Words {
    constructor(language) {
        this.language = labels[language] ? language : 'en';
        this.labels = labels[this.language];
        this.catalogue = catalogues[this.language] || {};
        // The ids with fields, the most specific first, for rewording the core's English texts.
        this.forms = Object.keys(this.catalogue)
            .filter((id) => /\{\d\}/.test(id) && typeof this.catalogue[id] === 'string')
            .sort((a, b) => b.replace(/\{\d\}/g, '').length - a.replace(/\{\d\}/g, '').length);
    }

    label(key) {
        return this.labels[key] !== undefined ? this.labels[key] : labels.en[key];
    }

    // A CLI message id in this language; the English id where the catalogue has none.
    cli(id, plural, n) {
        const found = this.catalogue[id];
        if (plural !== undefined) {
            if (Array.isArray(found)) {
                return found[0];
            }
            return n === 1 ? id : plural;
        }
        return typeof found === 'string' ? found : id;
    }

    // A list of names joined by " or ", " and " and ", ", with the joining words in this language.
    list(text) {
        return text
            .split(/( or | and |, )/)
            .map((piece) => ([' or ', ' and ', ', '].includes(piece) ? this.cli(piece) : piece))
            .join('');
    }

    // English text the core wrote, or a field of a message, in this language: by its own id, by a form whose
    // fields are reworded in turn, or as a list of names.
    reword(text) {
        if (this.language === 'en' || text === '') {
            return text;
        }
        if (typeof this.catalogue[text] === 'string') {
            return this.catalogue[text];
        }
        for (const id of this.forms) {
            const fields = match(id, text);
            if (fields) {
                return fill(this.catalogue[id], fields.map((field) => this.reword(field)));
            }
        }
        return this.list(text);
    }

    // One message of the bindings, as the CLI prints it after "PATH: ": `name` is the file it is about.
    message(message, name) {
        const fields = message.fields.map((field) => this.reword(field));
        if (message.usage) {
            fields[0] = name;
        }
        const text = fill(this.cli(message.id, message.plural, message.n), fields);
        if (message.usage) {
            return 'dotforge-cli decode: ' + text;
        }
        if (message.option !== undefined) {
            return `${name}: ${message.option}: ${text}`;
        }
        const place = message.line !== undefined ? `${name}:${message.line}:${message.column}` : name;
        return place ? `${place}: ${text}` : text;
    }
}
