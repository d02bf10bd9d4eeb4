#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One entry published to the desktop's search: an identifier ("note:<path>"), its domain and its text.
struct SearchableItem {
    QString identifier;
    QString domain;
    QString title;
    QString content;
    bool operator==(const SearchableItem&) const = default;
};

// Publishing notes to the system search. Linux has no desktop-wide index to publish into, so the
// default publisher only records what it was given; activities come back through the command line.
class SystemSearch {
public:
    virtual ~SystemSearch() = default;
    virtual void index(const QList<SearchableItem>& items) = 0;
    virtual void remove(const QStringList& identifiers) = 0;
    virtual void removeDomain(const QString& domain) = 0;
    // The whole of `domain` becomes `items` (of that domain, distinct identifiers): what a vault
    // publishes after each pass, built off the window's thread and taken in one step.
    virtual void replaceDomain(const QString& domain, QList<SearchableItem> items) {
        removeDomain(domain);
        index(items);
    }
};

class RecordingSystemSearch : public SystemSearch {
public:
    void index(const QList<SearchableItem>& items) override;
    void remove(const QStringList& identifiers) override;
    void removeDomain(const QString& domain) override;
    void replaceDomain(const QString& domain, QList<SearchableItem> items) override;
    const QList<SearchableItem>& items() const { return items_; }

private:
    QList<SearchableItem> items_;
};

}  // namespace platform
