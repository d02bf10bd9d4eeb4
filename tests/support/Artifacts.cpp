/*
 * Saves a test's image in the artifacts folder and reports a null image or failed write as an
 * assertion failure that names the path.
 */
#include "support/Artifacts.h"

#include "support/TestSupport.h"

#include <iostream>

namespace testsupport {

::testing::AssertionResult saveArtifact(const QImage& image, const QString& name) {
    const QString path = artifactsDir() + "/" + name;
    if (image.isNull() || !image.save(path))
        return ::testing::AssertionFailure() << "not saved: " << path.toStdString();
    std::cout << "screenshot " << path.toStdString() << '\n';
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
