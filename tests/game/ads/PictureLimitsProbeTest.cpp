// Downloaded promotion pictures against hostile files: pictures over the side limit are refused
// from their header, before any pixel memory is taken; decompression bombs (a huge announced
// size, image data or text that inflates to gigabytes, thousands of chunks or scans) end with a
// picture or an error while the heap stays within a bound; damaged files are refused, never
// cached half grey. The heap is measured by the counting allocator of this test executable. One
// summary line per table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Http.h"
#include "game/ads/PromoCache.h"
#include "tests/ProbeSummary.h"
#include "tests/game/ads/HeapProbe.h"
#include "tests/game/ads/PictureBytes.h"

namespace game::test {
namespace {

constexpr long long kMiB = 1 << 20;
// The largest side a downloaded picture may have.
constexpr int kSide = 2048;
// What a refused picture may take: the decoder's own tables and buffers, never pixels.
constexpr long long kRefusedPeak = 2 * kMiB;
constexpr size_t kRefusedLargest = 256 << 10;
// The pixels of the largest accepted picture.
constexpr long long kLargestPixels = (long long)kSide * kSide * 4;

struct Outcome {
    bool decoded = false;
    int width = 0, height = 0;
    std::string error;
    tf::test::HeapFigures heap;
};

Outcome DecodeMeasured(const std::string& bytes) {
    Outcome o;
    std::string error;
    tf::test::HeapProbe::Start();
    {
        tf::TexturePtr t = PromoCache::Decode(bytes, &error);
        if (t) {
            o.decoded = true;
            o.width = t->width();
            o.height = t->height();
        }
    }
    o.heap = tf::test::HeapProbe::Stop();
    o.error = error;
    return o;
}

struct Case {
    std::string name;
    std::function<std::string()> make;
    int width = 0;  // 0: refused
    int height = 0;
    std::string error;  // part of the refusal
    long long peak = kRefusedPeak;
    size_t largest = kRefusedLargest;  // the largest single allocation of a refused picture
};

std::string Repeat(const std::string& s, int times) {
    std::string out;
    out.reserve(s.size() * size_t(times));
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Every AC coefficient of a grey JPEG in its own band, each in three steps of successive
// approximation: a valid progression of 190 scans.
std::vector<jpeg_scan_info> ManyScans() {
    std::vector<jpeg_scan_info> scans;
    auto scan = [&](int ss, int se, int ah, int al) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        scans.push_back(s);
    };
    scan(0, 0, 0, 0);
    for (int k = 1; k < 64; ++k) scan(k, k, 0, 2);
    for (int k = 1; k < 64; ++k) scan(k, k, 2, 1);
    for (int k = 1; k < 64; ++k) scan(k, k, 1, 0);
    return scans;
}

// Why the outcome is not the case's, empty when it is.
std::string Check(const Case& c, const std::string& bytes, const Outcome& o) {
    std::string why;
    if (bytes.size() > tf::HttpLimits::kPictureBytes) why += "the file is over the download cap; ";
    if (c.width > 0) {
        if (!o.decoded)
            why += "refused (" + o.error + "); ";
        else if (o.width != c.width || o.height != c.height)
            why +=
                "decoded as " + std::to_string(o.width) + " x " + std::to_string(o.height) + "; ";
    } else {
        if (o.decoded)
            why +=
                "decoded as " + std::to_string(o.width) + " x " + std::to_string(o.height) + "; ";
        else if (o.error.find(c.error) == std::string::npos)
            why += "refused as '" + o.error + "', not '" + c.error + "'; ";
        if (tf::test::HeapProbe::Available() && o.heap.largestRequest > c.largest)
            why += "allocated " + std::to_string(o.heap.largestRequest) + " bytes at once; ";
    }
    if (tf::test::HeapProbe::Available() && o.heap.peakBytes > c.peak)
        why += "the heap grew by " + std::to_string(o.heap.peakBytes / kMiB) + " MiB (bound " +
               std::to_string(c.peak / kMiB) + " MiB); ";
    return why;
}

TEST(PictureLimitsProbe, OversizedPicturesAndBombsAreBoundedInMemory) {
    const std::string small = GreyPng(16, 16);
    const std::string smallData = Zlib(std::string(17 * 16, '\0'));
    const std::vector<Case> cases = {
        // --- PNG sizes
        {"PNG at the side limit", [] { return GreyPng(kSide, kSide); }, kSide, kSide, "",
         kLargestPixels + 4 * kMiB},
        {"PNG one pixel too wide", [] { return GreyPng(kSide + 1, 16); }, 0, 0, "width exceeds"},
        {"PNG one pixel too high", [] { return GreyPng(16, kSide + 1); }, 0, 0, "height exceeds"},
        {"PNG announcing 1,000,000 x 1,000,000",
         [&] { return Png(PngHeader(1000000, 1000000), smallData); }, 0, 0, "exceeds"},
        {"PNG announcing 2^31-1 x 1", [&] { return Png(PngHeader(0x7fffffff, 1), smallData); }, 0,
         0, "bad PNG data"},
        {"PNG of 0 x 0", [&] { return Png(PngHeader(0, 0), smallData); }, 0, 0, "bad PNG data"},
        // --- PNG bombs
        {"PNG 16 x 16 whose data inflates to 1 GiB",
         [] { return Png(PngHeader(16, 16), ZlibZeros(1024)); }, 0, 0, "inflates past"},
        {"PNG at the side limit whose data inflates to 1 GiB",
         [] { return Png(PngHeader(kSide, kSide), ZlibZeros(1024)); }, 0, 0, "inflates past"},
        {"PNG whose data is one byte longer than its picture",
         [] { return Png(PngHeader(64, 64), Zlib(std::string(65 * 64 + 1, '\0'))); }, 0, 0,
         "inflates past"},
        {"interlaced PNG whose data is one byte longer than its picture",
         [] {
             std::string header = PngHeader(64, 64);
             header[28] = 1;  // Adam7 interlacing; the header's CRC is made again below
             header = header.substr(0, 8) + PngChunk("IHDR", header.substr(16, 13));
             // Each pass of a 64 x 64 grey picture: (64 / 8) rows of (1 + 8) bytes, and so on.
             const size_t exact = 8 * 9 + 8 * 9 + 8 * 17 + 16 * 17 + 16 * 33 + 32 * 33 + 32 * 65;
             return Png(header, Zlib(std::string(exact + 1, '\0')));
         },
         0, 0, "inflates past"},
        {"interlaced PNG with exactly its picture's data",
         [] {
             std::string header = PngHeader(64, 64);
             header[28] = 1;
             header = header.substr(0, 8) + PngChunk("IHDR", header.substr(16, 13));
             const size_t exact = 8 * 9 + 8 * 9 + 8 * 17 + 16 * 17 + 16 * 33 + 32 * 33 + 32 * 65;
             return Png(header, Zlib(std::string(exact, '\0')));
         },
         64, 64},
        {"PNG with 100,000 text chunks",
         [&] {
             return Png(PngHeader(16, 16), smallData,
                        Repeat(PngChunk("tEXt", std::string("k\0v", 3)), 100000));
         },
         16, 16},
        {"PNG with 40 compressed texts of 7 MiB each",
         [&] {
             const std::string z = std::string("k\0\0", 3) + ZlibZeros(7);
             return Png(PngHeader(16, 16), smallData, Repeat(PngChunk("zTXt", z), 40));
         },
         16, 16},
        {"PNG with 40 international texts of 7 MiB each",
         [&] {
             const std::string z = std::string("k\0\1\0\0\0", 6) + ZlibZeros(7);
             return Png(PngHeader(16, 16), smallData, Repeat(PngChunk("iTXt", z), 40));
         },
         16, 16},
        {"PNG with a colour profile of 7 MiB",
         [&] {
             const std::string z = std::string("icc\0\0", 5) + ZlibZeros(7);
             return Png(PngHeader(16, 16, 2), Zlib(std::string(49 * 16, '\0')),
                        PngChunk("iCCP", z));
         },
         16, 16},
        {"PNG with 100,000 empty image data chunks",
         [&] { return Png(PngHeader(16, 16), smallData, Repeat(PngChunk("IDAT", ""), 100000)); },
         16, 16},
        {"PNG with 50,000 unknown chunks",
         [&] {
             return Png(PngHeader(16, 16), smallData,
                        Repeat(PngChunk("teSt", std::string(20, 'x')), 50000));
         },
         16, 16},
        // --- JPEG sizes
        {"JPEG at the side limit",
         [] {
             return Jpeg({kSide, kSide});
         },
         kSide, kSide, "", kLargestPixels + 8 * kMiB},
        {"JPEG one pixel too wide",
         [] {
             return Jpeg({kSide + 1, 16});
         },
         0, 0, "over the limit of " + std::to_string(kSide)},
        {"JPEG one pixel too high",
         [] {
             return Jpeg({16, kSide + 1});
         },
         0, 0, "over the limit of " + std::to_string(kSide)},
        {"JPEG announcing 65,000 x 65,000", [] { return JpegWithSize(Jpeg({}), 65000, 65000); }, 0,
         0, "over the limit"},
        {"JPEG announcing 0 x 16", [] { return JpegWithSize(Jpeg({}), 0, 16); }, 0, 0, "JPEG: "},
        // --- JPEG bombs
        {"progressive JPEG at the side limit",
         [] {
             return Jpeg({kSide, kSide, 3, true});
         },
         kSide, kSide, "", kLargestPixels + 24 * kMiB},
        {"progressive JPEG repeating its last scan 6,000 times",
         [] {
             return JpegRepeatingLastScan(Jpeg({256, 256, 3, true}), 6000);
         },
         0, 0, "JPEG: "},
        // Its coefficients (2 bytes a pixel) are held while the scans are read; its pixels (4
        // bytes a pixel) are never allocated.
        {"grey JPEG in 190 valid scans",
         [] {
             return Jpeg({512, 512, 1, false, ManyScans()});
         },
         0, 0, "scans", kRefusedPeak, 512 * 512 * 3},
    };
    int failures = 0;
    for (const Case& c : cases) {
        const std::string bytes = c.make();
        const Outcome o = DecodeMeasured(bytes);
        const std::string why = Check(c, bytes, o);
        EXPECT_EQ(why, "") << c.name;
        failures += !why.empty();
    }
    tf::test::PrintProbeSummary("pictures: oversized and bombs", long(cases.size()), failures);
}

// A damaged picture is refused: it would otherwise be cached for its position for good.
TEST(PictureLimitsProbe, TruncatedPicturesAreRefusedAtEveryCut) {
    std::string noise;
    for (int y = 0; y < 64; ++y) {
        noise += '\0';  // filter byte
        for (int x = 0; x < 64; ++x) noise += char((x * 31 + y * 17 + x * y) & 0xff);
    }
    const std::string png = Png(PngHeader(64, 64), Zlib(noise), {}, 512);
    const std::string jpeg = Jpeg({64, 64});
    const std::string progressive = Jpeg({64, 64, 3, true});
    int trials = 0, failures = 0;
    const std::pair<const char*, const std::string*> pictures[] = {
        {"PNG", &png}, {"JPEG", &jpeg}, {"progressive JPEG", &progressive}};
    for (const auto& [name, picture] : pictures) {
        // Every cut short of the end marker (whose loss leaves a complete picture).
        const size_t end = picture->size() - (picture == &png ? 12 : 2);
        int taken = 0;
        size_t first = 0;
        for (size_t cut = 0; cut < end; ++cut) {
            const Outcome o = DecodeMeasured(picture->substr(0, cut));
            ++trials;
            if (o.decoded || o.error.empty()) {
                if (taken++ == 0) first = cut;
            }
        }
        EXPECT_EQ(taken, 0) << name << " of " << picture->size() << " bytes: " << taken
                            << " cuts taken for a picture, the first at " << first;
        failures += taken;
        EXPECT_TRUE(DecodeMeasured(*picture).decoded) << name;
    }
    tf::test::PrintProbeSummary("pictures: truncated at every cut", trials, failures);
}

}  // namespace
}  // namespace game::test
