/*
 * Finds flags by exact, case-sensitive match in the argument list.
 */
#include "platform/LaunchFlags.h"

#include <QCoreApplication>

namespace platform {

LaunchFlags LaunchFlags::current() {
    return LaunchFlags(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList{});
}

std::optional<QString> LaunchFlags::value(const QString& flag) const {
    const qsizetype i = args_.indexOf(flag);
    // A flag given last has no value; otherwise the next argument is returned, even another flag.
    if (i < 0 || i + 1 >= args_.size()) return std::nullopt;
    return args_.at(i + 1);
}

}  // namespace platform
