#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace semantic {

// An error of the semantic engine's own: domain "SemanticKit" with a code and a readable description.
//   1 "cannot open <path>"             the research index does not open
//   2 "model has no input_ids [1, L]"  the compiled model declares no usable sequence length
//   3 "no embedding output"            the model gives no "embedding"
//   4 "cannot open index"              the index does not open for extracting the model
//   5 "index carries no model"         no usable model file (or an unsafe package name)
class SemanticError : public std::runtime_error {
public:
    SemanticError(int code, const QString& description)
        : std::runtime_error(description.toStdString()), code_(code) {}
    static constexpr const char* domain = "SemanticKit";
    int code() const { return code_; }
    QString description() const { return QString::fromUtf8(what()); }

    static SemanticError cannotOpen(const QString& path) { return {1, "cannot open " + path}; }
    static SemanticError noInputIDs() { return {2, "model has no input_ids [1, L]"}; }
    static SemanticError noEmbeddingOutput() { return {3, "no embedding output"}; }
    static SemanticError cannotOpenIndex() { return {4, "cannot open index"}; }
    static SemanticError noModel() { return {5, "index carries no model"}; }

private:
    int code_;
};

// A model package, compiled model or model file that cannot be read, written or run; the text says
// what was wrong in words of our own.
struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit ModelError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace semantic
