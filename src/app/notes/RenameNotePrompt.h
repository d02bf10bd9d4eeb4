#pragma once
#include "VaultKit/VaultIndex.h"

#include <QObject>
#include "app/notes/VaultPrompts.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

// The "Rename Note" alert of a host view: open exactly while a target note is set. It shows the
// note's file name and how many notes' wikilinks will follow, renames through the vault model
// (which moves the file and rewrites the links), points every open tab of the note at the new
// path, and closes in every case. Failures are the model's to report.
class RenameNotePrompt : public QObject {
    Q_OBJECT
public:
    RenameNotePrompt(VaultKit::VaultModel* vault, desk::LayoutController* controller, QWidget* host,
                     std::function<void(const QString& newPath)> onRenamed = {});
    ~RenameNotePrompt() override;

    const std::optional<VaultKit::NoteRow>& target() const { return target_; }
    // A note opens the prompt with its file name and link count; none closes it.
    void setTarget(const std::optional<VaultKit::NoteRow>& target);
    bool isOpen() const { return target_.has_value(); }

    QString text() const { return text_; }
    void setText(const QString& text);
    int linkCount() const { return linkCount_; }
    QString message() const;
    TextPromptDialog* dialog() const { return dialog_; }

    void rename();
    void cancel();

private:
    void close();

    VaultKit::VaultModel* vault_;
    desk::LayoutController* controller_;
    QPointer<QWidget> host_;
    std::function<void(const QString&)> onRenamed_;
    std::optional<VaultKit::NoteRow> target_;
    QString text_;
    int linkCount_ = 0;
    QPointer<TextPromptDialog> dialog_;
};

// "Studies/Romans 8 Study.md" → "Romans 8 Study": what the name field starts with.
QString noteFileStem(const QString& relPath);

}  // namespace app
