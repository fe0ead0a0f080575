#include "batch/PngEncoder.h"

#include <QImage>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The rows [firstRow, endRow) of `image` as PNG scanlines (filter byte 0, then R, G, B), deflated
// as a raw stream of their own. `last` ends the stream; otherwise it ends on a full flush, at a
// byte boundary with no reference to what came before, so the next half's stream may follow it.
struct DeflatedRows {
    // Room for the worst case, of which only what the compressed rows take is ever written, so
    // left uncleared: clearing room that is never read would cost time for nothing.
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    uLong adler = 1;
    std::size_t rawSize = 0;
};

DeflatedRows DeflateRows(const QImage& image, int firstRow, int endRow, bool last)
{
    DeflatedRows out;
    z_stream stream{};
    // Level 1, raw deflate (negative window bits): the zlib header and checksum are written once
    // for both halves. Measured on charts: no filter at level 1 was fastest, at a file a few per
    // cent larger than the Up or adaptive filters give; Z_RLE was no faster and a third larger.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    const int width = image.width();
    const std::size_t scanlineBytes = 1 + std::size_t(3) * static_cast<std::size_t>(width);
    std::vector<unsigned char> scanline(scanlineBytes);
    const std::size_t capacity = deflateBound(&stream, static_cast<uLong>(scanlineBytes) * static_cast<uLong>(endRow - firstRow)) + 64;
    out.bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    stream.next_out = out.bytes.get();
    stream.avail_out = static_cast<uInt>(capacity);
    for (int y = firstRow; y < endRow; ++y) {
        // An RGB32 pixel is 0xffRRGGBB: the bytes B, G, R, 0xff in memory.
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        unsigned char* rgb = scanline.data();
        *rgb++ = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = pixel[x];
            *rgb++ = static_cast<unsigned char>(value >> 16);
            *rgb++ = static_cast<unsigned char>(value >> 8);
            *rgb++ = static_cast<unsigned char>(value);
        }
        out.adler = adler32(out.adler, scanline.data(), static_cast<uInt>(scanlineBytes));
        out.rawSize += scanlineBytes;
        stream.next_in = scanline.data();
        stream.avail_in = static_cast<uInt>(scanlineBytes);
        const bool lastRow = y + 1 == endRow;
        const int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        // deflateBound leaves room for everything, so each call takes its whole input.
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR || stream.avail_in != 0) {
            deflateEnd(&stream);
            throw std::runtime_error("Cannot compress the picture");
        }
    }
    if (firstRow == endRow && last) {
        stream.avail_in = 0;
        deflate(&stream, Z_FINISH);
    }
    out.size = capacity - stream.avail_out;
    deflateEnd(&stream);
    return out;
}

void AppendBigEndian(QByteArray& bytes, std::uint32_t value)
{
    const char be[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(be, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void AppendChunk(QByteArray& png, const char type[4], const QByteArray& data)
{
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(png.constData() + start);
    AppendBigEndian(png, static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(png.size() - start))));
}

}  // namespace

QByteArray EncodeChartPng(const QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        return EncodeChartPng(image.convertToFormat(QImage::Format_RGB32));
    const int height = image.height();
    const int middle = height / 2;
    try {
        // The top half on a second thread while this one takes the bottom.
        std::future<DeflatedRows> top = std::async(std::launch::async, DeflateRows, std::cref(image), 0, middle, false);
        const DeflatedRows bottom = DeflateRows(image, middle, height, true);
        const DeflatedRows first = top.get();

        QByteArray header;
        AppendBigEndian(header, static_cast<std::uint32_t>(image.width()));
        AppendBigEndian(header, static_cast<std::uint32_t>(height));
        // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
        header.append("\x08\x02\x00\x00\x00", 5);

        QByteArray data;
        data.reserve(static_cast<qsizetype>(2 + first.size + bottom.size + 4));
        // The zlib header of a 32 KiB window at the fastest level.
        data.append("\x78\x01", 2);
        data.append(reinterpret_cast<const char*>(first.bytes.get()), static_cast<qsizetype>(first.size));
        data.append(reinterpret_cast<const char*>(bottom.bytes.get()), static_cast<qsizetype>(bottom.size));
        AppendBigEndian(data, static_cast<std::uint32_t>(adler32_combine(first.adler, bottom.adler, static_cast<z_off_t>(bottom.rawSize))));

        QByteArray png;
        png.reserve(data.size() + 64);
        png.append("\x89PNG\r\n\x1a\n", 8);
        AppendChunk(png, "IHDR", header);
        AppendChunk(png, "IDAT", data);
        AppendChunk(png, "IEND", QByteArray());
        return png;
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Not enough memory to encode the picture as PNG");
    } catch (const std::system_error&) {
        throw std::runtime_error("Cannot start a thread to encode the picture as PNG");
    }
}
