// Picture files made in the test: PNG written chunk by chunk (any header, any chunks, zlib
// streams of zeros of any length) and JPEG written with libjpeg (baseline, progressive or with a
// scan script of the test's choosing), plus the few byte edits an attacker would make.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace game::test {

inline std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// One PNG chunk: length, type, data, CRC of type and data.
inline std::string PngChunk(const char (&type)[5], const std::string& data) {
    std::string typed = std::string(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
    return Be32(uint32_t(data.size())) + typed + Be32(uint32_t(crc));
}

inline std::string PngHeader(uint32_t width, uint32_t height, uint8_t colourType = 0) {
    std::string ihdr = Be32(width) + Be32(height);
    ihdr += char(8);           // bit depth
    ihdr += char(colourType);  // 0 grey, 2 RGB, 6 RGBA
    ihdr += std::string(3, '\0');
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr);
}

// The zlib stream of `raw`.
inline std::string Zlib(const std::string& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// A zlib stream that inflates to `mebibytes` MiB of zero bytes (at least 3), about 1 KiB per
// MiB. After the first two, every flushed MiB of zeros compresses to the same bytes, so the
// stream is that block repeated, closed with the checksum of the whole length.
inline std::string ZlibZeros(size_t mebibytes) {
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<unsigned char> zeros(size_t(1) << 20, 0), out(size_t(1) << 20);
    auto run = [&](int flush, size_t inBytes) {
        z.next_in = zeros.data();
        z.avail_in = uInt(inBytes);
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        return std::string(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    };
    std::string stream = run(Z_SYNC_FLUSH, zeros.size());
    stream += run(Z_SYNC_FLUSH, zeros.size());
    const std::string repeated = run(Z_SYNC_FLUSH, zeros.size());
    for (size_t i = 2; i < mebibytes; ++i) stream += repeated;
    std::string tail = run(Z_FINISH, 0);
    deflateEnd(&z);
    // Adler-32 of n zero bytes: the low sum stays 1, the high sum is n.
    const uint64_t n = uint64_t(mebibytes) << 20;
    tail.replace(tail.size() - 4, 4, Be32(uint32_t(((n % 65521) << 16) | 1)));
    return stream + tail;
}

// A PNG of `header`, then `extra` chunks, then the image data `zlibStream` cut into IDAT
// chunks of `idatBytes`, then IEND.
inline std::string Png(const std::string& header, const std::string& zlibStream,
                       const std::string& extra = {}, size_t idatBytes = 65536) {
    std::string png = header + extra;
    for (size_t at = 0; at < zlibStream.size(); at += idatBytes)
        png += PngChunk("IDAT", zlibStream.substr(at, idatBytes));
    return png + PngChunk("IEND", "");
}

// A plain grey picture, every pixel zero, as a PNG of that size.
inline std::string GreyPng(uint32_t width, uint32_t height) {
    return Png(PngHeader(width, height), Zlib(std::string(size_t(width + 1) * height, '\0')));
}

struct JpegOptions {
    int width = 16;
    int height = 16;
    int components = 3;  // 1 grey, 3 colour
    bool progressive = false;
    std::vector<jpeg_scan_info> scans;  // a scan script of its own when not empty
};

inline std::string Jpeg(const JpegOptions& o) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(o.width);
    info.image_height = JDIMENSION(o.height);
    info.input_components = o.components;
    info.in_color_space = o.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    if (o.progressive) jpeg_simple_progression(&info);
    if (!o.scans.empty()) {
        info.scan_info = o.scans.data();
        info.num_scans = int(o.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(o.width) * size_t(o.components));
    // A smooth ramp: small files even at the largest sizes.
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = static_cast<unsigned char>(x * 255 / row.size());
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

// Offsets of the JPEG's markers (the 0xFF byte), in order, entropy-coded data skipped.
inline std::vector<size_t> JpegMarkers(const std::string& j) {
    std::vector<size_t> at;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(j[i]); };
    size_t i = 2;  // after SOI
    while (i + 1 < j.size()) {
        if (byte(i) != 0xFF) break;
        at.push_back(i);
        const unsigned marker = byte(i + 1);
        if (marker == 0xD9 || i + 3 >= j.size()) break;
        const size_t length = size_t(byte(i + 2)) << 8 | byte(i + 3);
        i += 2 + length;
        if (marker == 0xDA) {  // scan data runs to the next marker that is not a stuffed byte
            while (i + 1 < j.size() && !(byte(i) == 0xFF && byte(i + 1) != 0 &&
                                         (byte(i + 1) < 0xD0 || byte(i + 1) > 0xD7)))
                ++i;
        }
    }
    return at;
}

// Writes `width` x `height` into the frame header of a JPEG (baseline or progressive).
inline std::string JpegWithSize(std::string j, unsigned width, unsigned height) {
    for (size_t m : JpegMarkers(j)) {
        const unsigned marker = static_cast<unsigned char>(j[m + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            j[m + 5] = char(height >> 8);
            j[m + 6] = char(height);
            j[m + 7] = char(width >> 8);
            j[m + 8] = char(width);
        }
    }
    return j;
}

// The JPEG with its last scan (and the tables just before it) repeated `times` more times.
inline std::string JpegRepeatingLastScan(const std::string& j, int times) {
    const std::vector<size_t> m = JpegMarkers(j);
    size_t start = m.size() >= 2 ? m[m.size() - 2] : 0;  // the last SOS, the EOI after it
    if (m.size() >= 3 && static_cast<unsigned char>(j[m[m.size() - 3] + 1]) == 0xC4)
        start = m[m.size() - 3];
    const size_t eoi = m.back();
    std::string out = j.substr(0, eoi);
    const std::string scan = j.substr(start, eoi - start);
    for (int i = 0; i < times; ++i) out += scan;
    return out + "\xff\xd9";
}

}  // namespace game::test
