#pragma once
#include <gtest/gtest.h>
#include <QImage>
#include <QString>

namespace testsupport {

// Keeps `image` under the build's artifacts folder as `name` (to be looked at) and prints its path.
::testing::AssertionResult saveArtifact(const QImage& image, const QString& name);

}  // namespace testsupport
