#pragma once
#include <QString>

namespace benchsupport {
// Builds a database from a fixture SQL script (relative to tests/fixtures) into a temporary file
// that lives until the process ends; returns its path.
QString fixtureDatabase(const QString& sqlFile);
// Installs the canon of tests/fixtures/canon.sql as the shared canon, as the application does with
// the one it reads at start-up; once per process.
void installCanon();
}  // namespace benchsupport
