// verse-encoder --package DIR --vocab FILE [--threads N]
//
// Reads texts from standard input, one a line (UTF-8), and writes for each, in input order, its
// L2-normalised sentence embedding as little-endian 32-bit floats to standard output. The package
// folder holds "config.json" and "weights.safetensors"; it is compiled into a temporary folder
// first, exactly as the application compiles the model it finds in the research index.
#include "semantic/ModelCompiler.h"
#include "semantic/QueryEmbedder.h"
#include "semantic/SemanticError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "verse-encoder: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString package, vocab;
    unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--package")
            package = args[i + 1];
        else if (args[i] == "--vocab")
            vocab = args[i + 1];
        else if (args[i] == "--threads")
            threads = std::max(1u, args[i + 1].toUInt());
        else
            return fail("unknown option " + args[i]);
    }
    if (package.isEmpty() || vocab.isEmpty()) return fail("usage: verse-encoder --package DIR --vocab FILE");

    QTemporaryDir compiled;
    if (!compiled.isValid()) return fail("cannot make a temporary folder");
    std::unique_ptr<semantic::QueryEmbedder> embedder;
    try {
        semantic::ModelCompiler::compile(package, compiled.path());
        embedder = semantic::QueryEmbedder::initFromFiles(compiled.path(), vocab);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    std::vector<QString> texts;
    for (std::string line; std::getline(std::cin, line);) texts.push_back(QString::fromStdString(line));
    const qsizetype dims = embedder->dims();
    std::vector<float> out(texts.size() * size_t(dims), 0.0f);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i; !failed && (i = next++) < texts.size();) {
            try {
                const QList<float> v = embedder->embed(texts[i]);
                if (v.size() != dims) throw semantic::ModelError("unexpected embedding width");
                std::copy(v.begin(), v.end(), out.begin() + std::ptrdiff_t(i * size_t(dims)));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "verse-encoder: line %zu: %s\n", i + 1, e.what());
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    if (failed) return 1;
    std::fwrite(out.data(), sizeof(float), out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
