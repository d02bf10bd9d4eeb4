#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The developer launch flags ("-uitest", "-marketing-shots", "-researchProbe", …).
// A flag is present when it appears as an argument; "-flag value" pairs give a value.
class LaunchFlags {
public:
    explicit LaunchFlags(QStringList arguments) : args_(std::move(arguments)) {}
    // Flags of this process (QCoreApplication::arguments, or empty before the application exists).
    static LaunchFlags current();

    bool has(const QString& flag) const { return args_.contains(flag); }
    std::optional<QString> value(const QString& flag) const;

    bool uiTest() const { return has("-uitest"); }
    bool marketingShots() const { return has("-marketing-shots"); }
    bool socialShots() const { return has("-social-shots"); }
    bool researchProbe() const { return has("-researchProbe"); }
    bool summarizeProbe() const { return has("-summarizeProbe"); }

    const QStringList& arguments() const { return args_; }

private:
    QStringList args_;
};

}  // namespace platform
