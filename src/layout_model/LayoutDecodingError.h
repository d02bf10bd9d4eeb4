#pragma once
#include <QString>
#include <stdexcept>

namespace layout_model {

// Why a layout document could not be read: what() is the description ("unknown node type tabs"),
// `key` the JSON key it is attached to, when there is one. Only the decoder sees it; the desk treats a
// refused document as absent.
class LayoutDecodingError : public std::runtime_error {
public:
    LayoutDecodingError(const QString& description, const QString& key = {})
        : std::runtime_error(description.toStdString()), key_(key) {}
    const QString& key() const { return key_; }

private:
    QString key_;
};

}  // namespace layout_model
