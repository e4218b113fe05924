// The page tests' pictures, made in code: an 8-bit BMP, an RGB PNG and a photo-like pattern, and a reader of the
// RGB PNGs that `dotforge-cli preview` writes.
import zlib from 'node:zlib';

const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
});
function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes) {
        crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
}

// An uncompressed 8-bit BMP with a 40-byte header and a grey colour table; index(x, y) gives each pixel. With
// claimOnly the headers claim the size and no pixel follows.
export function bmp8(width, height, index, {claimOnly = false} = {}) {
    const stride = (width + 3) & ~3;
    const pixels = claimOnly ? 0 : stride * height;
    const offset = 14 + 40 + 1024;
    const file = Buffer.alloc(offset + pixels);
    file.write('BM', 0, 'latin1');
    file.writeUInt32LE(claimOnly ? offset + stride * height : file.length, 2);
    file.writeUInt32LE(offset, 10);
    file.writeUInt32LE(40, 14);
    file.writeInt32LE(width, 18);
    file.writeInt32LE(height, 22);
    file.writeUInt16LE(1, 26);
    file.writeUInt16LE(8, 28);
    file.writeUInt32LE(stride * height, 34);
    file.writeUInt32LE(256, 46);
    for (let i = 0; i < 256; ++i) {
        file.writeUInt8(i, 54 + i * 4);
        file.writeUInt8(255 - i, 54 + i * 4 + 1);
        file.writeUInt8((i * 7) & 255, 54 + i * 4 + 2);
    }
    for (let y = 0; !claimOnly && y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            file.writeUInt8(index(x, y), offset + (height - 1 - y) * stride + x);
        }
    }
    return file;
}

function chunk(type, data) {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}

// An 8-bit RGB PNG; colour(x, y) gives [r, g, b].
export function pngRgb(width, height, colour) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.writeUInt8(8, 8);
    header.writeUInt8(2, 9);
    const raw = Buffer.alloc((width * 3 + 1) * height);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            raw.set(colour(x, y), y * (width * 3 + 1) + 1 + x * 3);
        }
    }
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Smooth shades, a dark disc and a bright band: every threshold and dithering makes something of it.
export function photo(x, y) {
    const disc = (x - 30) ** 2 + (y - 12) ** 2 < 64;
    const base = Math.round((x * 255) / 47);
    return disc ? [20, 40, 90] : y > 20 ? [250, 230, 40] : [base, Math.round((y * 255) / 26), 255 - base];
}

export function truncated(bytes, length) {
    return bytes.subarray(0, length);
}

// The size of any PNG and, for an 8-bit RGB one without interlacing (what `dotforge-cli preview` writes), its
// pixels, 3 bytes each.
export function decodePngRgb(bytes, sizeOnly = false) {
    const width = bytes.readUInt32BE(16);
    const height = bytes.readUInt32BE(20);
    if (sizeOnly) {
        return {width, height};
    }
    // 8-bit grey, RGB or palette indices, without interlacing.
    const type = bytes[25];
    const channels = {0: 1, 2: 3, 3: 1}[type];
    if (bytes[24] !== 8 || channels === undefined || bytes[28] !== 0) {
        throw new Error('not an 8-bit grey, RGB or indexed PNG without interlacing');
    }
    const data = [];
    let palette = null;
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const chunk = bytes.toString('latin1', at + 4, at + 8);
        if (chunk === 'IDAT') {
            data.push(bytes.subarray(at + 8, at + 8 + length));
        } else if (chunk === 'PLTE') {
            palette = bytes.subarray(at + 8, at + 8 + length);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const values = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        for (let x = 0; x < stride; ++x) {
            const value = raw[y * (stride + 1) + 1 + x];
            const left = x >= channels ? values[y * stride + x - channels] : 0;
            const up = y > 0 ? values[(y - 1) * stride + x] : 0;
            const corner = x >= channels && y > 0 ? values[(y - 1) * stride + x - channels] : 0;
            const paeth = () => {
                const p = left + up - corner;
                const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
                return a <= b && a <= c ? left : b <= c ? up : corner;
            };
            const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
            values[y * stride + x] = (value + predicted) & 255;
        }
    }
    if (channels === 3) {
        return {width, height, rgb: values};
    }
    const rgb = Buffer.alloc(width * height * 3);
    values.forEach((value, i) => {
        for (let c = 0; c < 3; ++c) {
            rgb[i * 3 + c] = type === 3 ? palette[value * 3 + c] : value;
        }
    });
    return {width, height, rgb};
}
