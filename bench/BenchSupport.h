#pragma once
#include <QString>

namespace benchsupport {
// Builds a database from a fixture SQL script (relative to tests/fixtures) into a temporary file
// that lives until the process ends; returns its path.
QString fixtureDatabase(const QString& sqlFile);
}  // namespace benchsupport
