#pragma once
#include "VaultKit/VaultModel.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace benchsupport {

// A vault of `count` generated notes, "topic-<i mod 40>/Note <i>.md" with the text `text(i)`, in a
// temporary folder with its own settings and application-support folder; `extra` may add files to
// the vault's root before the vault is opened. Opened and scanned when the constructor returns.
struct GeneratedVault {
    QTemporaryDir dir;
    std::unique_ptr<VaultKit::VaultModel> model;
    GeneratedVault(int count, const std::function<QString(int)>& text,
                   const std::function<void(const QString& root)>& extra = {});
};

// Offscreen widget benchmarks over a generated vault: the build's resources and the shipped book
// table, which the vault's passes read references with.
int runVaultWidgetBenchmarks(int argc, char** argv);

}  // namespace benchsupport
