#pragma once
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace semantic {

// A read-only view of a "safetensors" weights file: an 8-byte little-endian header length, a JSON
// header naming each tensor's dtype, shape and byte range, then the data. The file is mapped, not
// read; every range is checked against the file before anything is touched.
class SafeTensors {
public:
    enum class DType { f32, f16 };
    struct Entry {
        DType dtype = DType::f32;
        QList<std::int64_t> shape;
        std::int64_t begin = 0;  // byte range within the data section
        std::int64_t end = 0;
    };

    // Throws ModelError for a missing, truncated or malformed file or a dtype other than F32 and F16.
    explicit SafeTensors(const QString& path);
    SafeTensors(const SafeTensors&) = delete;
    SafeTensors& operator=(const SafeTensors&) = delete;

    const QHash<QString, Entry>& entries() const { return entries_; }
    // Appends the tensor's values as floats to `out` (F16 widened).
    void appendFloats(const Entry& entry, std::vector<float>& out) const;

private:
    QFile file_;
    const uchar* data_ = nullptr;  // the data section
    QHash<QString, Entry> entries_;
};

// IEEE half precision to single precision, subnormals, infinities and NaN included.
float halfToFloat(std::uint16_t half);

}  // namespace semantic
