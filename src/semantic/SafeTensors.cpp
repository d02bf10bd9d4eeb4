/*
 * Reads a safetensors file through a memory mapping. The constructor takes the header length from
 * the first eight bytes, parses the JSON header behind it and checks every tensor's dtype, shape
 * and byte range before adding it to entries_. appendFloats() relies on those checks and reads
 * from the mapping without repeating them, widening F16 values through halfToFloat().
 */
#include "semantic/SafeTensors.h"

#include "semantic/SemanticError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <limits>

namespace semantic {
namespace {

// In bytes, 100 MiB: bounds the text handed to the JSON parser.
constexpr std::int64_t maxHeader = 100 * 1024 * 1024;

// Works from the highest byte down, so the result does not depend on the host's byte order. The
// bytes 2, 1 and six zeros give 1 · 256 + 2 = 258.
std::uint64_t readLE64(const uchar* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Widens by moving bit fields: the exponent is rebased from a bias of 15 to 127 and the mantissa
// moves up 13 bits, so no finite value is rounded. 0x3C00 has exponent 15, which becomes 127, the
// float 1.0.
float halfToFloat(std::uint16_t half) {
    const std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1F;
    std::uint32_t mantissa = half & 0x3FF;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: renormalise
            // Shifts until the leading bit appears, with e one less than the number of shifts.
            // Mantissa 1 takes ten shifts, so e is 9 and the exponent field is 127 - 15 - 9 = 103,
            // which stands for 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400) == 0);
            bits = sign | std::uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 0x1F) {
        // Infinity has a zero mantissa and stays infinity; a NaN keeps its mantissa bits.
        bits = sign | 0x7F800000 | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

SafeTensors::SafeTensors(const QString& path) : file_(path) {
    const QString name = QFileInfo(path).fileName();
    if (!file_.open(QIODevice::ReadOnly)) throw ModelError("cannot read the model weights " + name);
    const std::int64_t size = file_.size();
    if (size < 8) throw ModelError("the model weights " + name + " are truncated");
    const uchar* base = size > 0 ? file_.map(0, size) : nullptr;
    if (!base) throw ModelError("cannot read the model weights " + name);
    const std::uint64_t headerLength = readLE64(base);
    // Compared as unsigned before the cast, so a length with the top bit set is refused instead of
    // turning negative. The size is at least 8 here, so size - 8 cannot wrap.
    if (headerLength > std::uint64_t(size - 8) || std::int64_t(headerLength) > maxHeader)
        throw ModelError("the model weights " + name + " have a header past the end of the file");
    const std::int64_t dataSize = size - 8 - std::int64_t(headerLength);
    data_ = base + 8 + headerLength;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(base + 8), qsizetype(headerLength)), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ModelError("the model weights " + name + " have a malformed header");
    const QJsonObject header = doc.object();
    for (auto it = header.begin(); it != header.end(); ++it) {
        if (it.key() == "__metadata__") continue;
        const QJsonObject t = it.value().toObject();
        const QString where = "the tensor " + it.key() + " of " + name;
        Entry e;
        const QString dtype = t.value("dtype").toString();
        std::int64_t width;
        if (dtype == "F32") {
            e.dtype = DType::f32;
            width = 4;
        } else if (dtype == "F16") {
            e.dtype = DType::f16;
            width = 2;
        } else {
            throw ModelError(where + " has the unknown dtype \"" + dtype + "\"");
        }
        std::int64_t elements = 1;
        const QJsonArray shape = t.value("shape").toArray();
        if (!t.value("shape").isArray() || shape.size() > 8) throw ModelError(where + " has no shape");
        for (const QJsonValue& d : shape) {
            // The default of -1 makes a value that is not a number fail the range test. Up to 2^40
            // a double holds whole numbers exactly.
            const double n = d.toDouble(-1);
            if (!d.isDouble() || n < 0 || n != std::floor(n) || n > double(std::int64_t(1) << 40))
                throw ModelError(where + " has a malformed shape");
            e.shape.append(std::int64_t(n));
            // Dividing first keeps the product from overflowing, and the factor 16 leaves room for
            // the later multiplication by the width of 4 or 2. A zero dimension skips the division
            // and makes the count 0; an empty shape leaves it at 1, a scalar.
            if (e.shape.last() != 0 &&
                elements > std::numeric_limits<std::int64_t>::max() / 16 / e.shape.last())
                throw ModelError(where + " is too large");
            elements *= e.shape.last();
        }
        const QJsonArray offsets = t.value("data_offsets").toArray();
        if (offsets.size() != 2 || !offsets[0].isDouble() || !offsets[1].isDouble())
            throw ModelError(where + " has no data offsets");
        const double begin = offsets[0].toDouble(), end = offsets[1].toDouble();
        if (begin < 0 || end < begin || end > double(dataSize) || begin != std::floor(begin) ||
            end != std::floor(end))
            throw ModelError(where + " lies outside the file");
        e.begin = std::int64_t(begin);
        e.end = std::int64_t(end);
        // Ties the byte range to the shape: [2, 3] in F16 must span 6 · 2 = 12 bytes. Code that
        // indexes the floats by shape depends on this.
        if (e.end - e.begin != elements * width) throw ModelError(where + " does not match its shape");
        entries_.insert(it.key(), e);
    }
}

void SafeTensors::appendFloats(const Entry& entry, std::vector<float>& out) const {
    const uchar* p = data_ + entry.begin;
    if (entry.dtype == DType::f32) {
        const size_t n = size_t(entry.end - entry.begin) / 4;
        const size_t at = out.size();
        out.resize(at + n);
        // Copying bytes also works when the tensor does not start on a float boundary.
        std::memcpy(out.data() + at, p, n * 4);  // little-endian, like the machines we run on
    } else {
        for (std::int64_t i = entry.begin; i < entry.end; i += 2, p += 2)
            out.push_back(halfToFloat(std::uint16_t(p[0] | p[1] << 8)));
    }
}

}  // namespace semantic
