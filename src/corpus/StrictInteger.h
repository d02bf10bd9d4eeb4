#pragma once
#include <QStringView>
#include <cstdint>
#include <optional>

namespace corpus::StrictInteger {

// The whole text as a base-10 64-bit signed integer: an optional leading "+" or "-", then ASCII
// digits only. No blanks anywhere, no empty digit run; overflow gives absent.
std::optional<std::int64_t> parse(QStringView text);

}  // namespace corpus::StrictInteger
