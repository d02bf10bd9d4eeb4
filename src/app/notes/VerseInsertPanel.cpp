/*
 * Lets the user type a Bible reference, previews the passage and hands it over as a block of text.
 * Each edit runs update(), which turns the text into lines_ with a label, or into problem_, and
 * then calls render() to show that state. A non-empty lines_ is the one condition for the preview,
 * the footer's count and the Insert button alike. insert() builds the block from the same lines
 * and label that the preview shows.
 */
#include "app/notes/VerseInsertPanel.h"

#include "DodozadAre/Fonts.h"
#include "app/notes/VaultViewStyle.h"
#include "corpus/KJVStore.h"
#include "desk/VerseCountText.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

VerseInsertPanel::VerseInsertPanel(const corpus::KJVStore& kjv, std::function<void(const QString&)> onInsert,
                                   QWidget* parent)
    : QDialog(parent), kjv_(kjv), onInsert_(std::move(onInsert)) {
    setObjectName("verseInsertPanel");
    setWindowTitle("Insert Bible Verse");
    setWindowModality(Qt::WindowModal);
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(18, 14, 18, 14);
    fieldRow->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(platform::SymbolIcon::pixmap(
        "book", 16, vaultstyle::accent(this), platform::SymbolIcon::Weight::regular, devicePixelRatioF()));
    fieldRow->addWidget(symbol);
    field_ = new QLineEdit(this);
    field_->setObjectName("verseInsertField");
    field_->setFrame(false);
    field_->setStyleSheet("background: transparent;");
    field_->setFont(DodozadAre::Fonts::reading(false, 17));
    field_->setPlaceholderText("Insert a verse — John 8:12, or John 8:12-14");
    connect(field_, &QLineEdit::textChanged, this, &VerseInsertPanel::update);
    connect(field_, &QLineEdit::returnPressed, this, &VerseInsertPanel::insert);
    fieldRow->addWidget(field_, 1);
    column->addLayout(fieldRow);
    column->addWidget(vaultstyle::divider(this));

    preview_ = new QStackedWidget(this);
    preview_->setFixedHeight(240);
    // Becomes page 0 of the stack and the passage page 1; render() and shownMessage() depend on
    // that order.
    message_ = new QLabel(preview_);
    message_->setObjectName("verseInsertMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setFont(vaultstyle::font(12));
    vaultstyle::setTextTone(message_, vaultstyle::Tone::secondary);
    preview_->addWidget(message_);
    auto* scroll = new QScrollArea(preview_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent because the scroll area takes ownership in setWidget().
    passage_ = new QWidget;
    passage_->setObjectName("verseInsertPassage");
    passageLayout_ = new QVBoxLayout(passage_);
    passageLayout_->setContentsMargins(18, 18, 18, 18);
    passageLayout_->setSpacing(8);
    scroll->setWidget(passage_);
    preview_->addWidget(scroll);
    column->addWidget(preview_);
    column->addWidget(vaultstyle::divider(this));

    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(18, 12, 18, 12);
    footer_ = new QLabel(this);
    footer_->setObjectName("verseInsertFooter");
    footer_->setFont(vaultstyle::font(11));
    vaultstyle::setTextTone(footer_, vaultstyle::Tone::secondary);
    footerRow->addWidget(footer_);
    footerRow->addStretch(1);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("verseInsertCancel");
    // Otherwise Cancel would become the default button on getting the focus, and Enter would press
    // it.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
    insert_ = new QPushButton("Insert", this);
    insert_->setObjectName("verseInsertButton");
    insert_->setDefault(true);
    connect(insert_, &QPushButton::clicked, this, &VerseInsertPanel::insert);
    footerRow->addWidget(cancel_);
    footerRow->addWidget(insert_);
    column->addLayout(footerRow);
    // Comes after all widgets are made, since it uses the Insert button, the footer and the
    // preview. It puts the empty panel in its starting state, with the hint shown and Insert
    // disabled.
    render();
    field_->setFocus();
}

// Only the first and last verses are read, so the list must be in order. One verse gives "John
// 8:12", a range within a chapter "John 8:12-14", and one across chapters "John 7:53-8:2". An
// empty list or a book unknown to the canon gives an empty label.
QString VerseInsertPanel::referenceLabel(const QList<corpus::Verse>& verses, const corpus::Canon& canon) {
    if (verses.isEmpty()) return {};
    const corpus::Verse& first = verses.first();
    const corpus::Verse& last = verses.last();
    const corpus::Book* book = canon.book(first.book);
    if (!book) return {};
    const QString name = book->name;
    const QString head = name + u' ' + QString::number(first.chapter) + u':' + QString::number(first.verse);
    if (first.id == last.id) return head;
    if (first.chapter == last.chapter) return head + u'-' + QString::number(last.verse);
    return head + u'-' + QString::number(last.chapter) + u':' + QString::number(last.verse);
}

QString VerseInsertPanel::footerText(qsizetype count) {
    // A space instead of nothing keeps the footer's line height, so the row does not jump when the
    // count appears.
    if (count == 0) return QStringLiteral(" ");
    return desk::verseCountText(count) + QString::fromUtf8(" · inserted as a quoted block");
}

// Goes through the field, so its textChanged signal runs update() as typing does; setting the same
// text again does nothing.
void VerseInsertPanel::setQuery(const QString& query) { field_->setText(query); }
QString VerseInsertPanel::query() const { return field_->text(); }

// Hides QWidget::update(): within this class, update() parses the query again and does not ask for
// a repaint. Both results are cleared first, so a failed query cannot leave an earlier passage
// ready to insert.
void VerseInsertPanel::update() {
    const QString text = field_->text().trimmed();
    lines_.clear();
    problem_.reset();
    if (!text.isEmpty()) {
        // Text that does not parse sets no problem, so a half-typed reference still shows the hint
        // and not an error.
        if (const auto ref = parser_.parse(text, VaultKit::RefKind::prose, {0, 0})) {
            QList<corpus::Verse> verses;
            try {
                verses = kjv_.versesInRange(ref->start, ref->end);
            } catch (const std::exception&) {
                verses.clear();  // a store error counts as no verses
            }
            if (verses.isEmpty()) {
                problem_ = QStringLiteral("No such verse.");
            } else if (verses.size() > maxVerses) {
                problem_ = QString::number(verses.size()) + " verses — insert a shorter passage (up to " +
                           QString::number(maxVerses) + ").";
            } else {
                for (const corpus::Verse& verse : verses)
                    lines_.append({static_cast<int>(verse.verse), verse.text});
                // The label is set along with the lines and is not cleared when they are, so it
                // has meaning only while lines_ is non-empty.
                label_ = referenceLabel(verses, kjv_.canon());
            }
        }
    }
    render();
}

// Reads the state and changes none of it, so it can be called again at any time.
void VerseInsertPanel::render() {
    insert_->setEnabled(!lines_.isEmpty());
    footer_->setText(footerText(lines_.size()));
    // The old passage stays on its hidden page and is cleared when the next one is built.
    if (problem_ || lines_.isEmpty()) {
        message_->setText(problem_.value_or(QStringLiteral("Type a reference to see the passage.")));
        preview_->setCurrentIndex(0);
        return;
    }
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // stretch at the end has no widget, hence the check.
    while (QLayoutItem* item = passageLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QString accent = vaultstyle::accent(this).name();
    auto* heading = new QLabel(label_, passage_);
    heading->setObjectName("verseInsertLabel");
    heading->setFont(vaultstyle::font(11, QFont::DemiBold));
    vaultstyle::setTextTone(heading, vaultstyle::Tone::accent);
    passageLayout_->addWidget(heading);
    const QFont reading = DodozadAre::Fonts::reading(false, 15);
    // At a scale factor of 1 this is 9 × 0.75 = 6.75, used as points in the span below.
    const double numberSize = vaultstyle::scaled(9) * 0.75;
    // Rows by position: a passage across a chapter boundary can repeat a verse number.
    for (const VaultKit::VerseInsertion::Line& line : lines_) {
        auto* verse = new QLabel(passage_);
        verse->setObjectName("verseInsertLine");
        verse->setWordWrap(true);
        verse->setTextFormat(Qt::RichText);
        verse->setFont(reading);
        // The verse text is filled in last, because a later arg() would replace any "%1" found
        // inside it. It is escaped so that characters such as < and & show as written in rich
        // text.
        verse->setText(
            QString("<span style=\"font-family: sans-serif; font-size: %1pt; color: %2;\">%3 </span>%4")
                .arg(numberSize)
                .arg(accent)
                .arg(line.number)
                .arg(line.text.toHtmlEscaped()));
        passageLayout_->addWidget(verse);
    }
    // Keeps a short passage at the top instead of spreading its lines over the height.
    passageLayout_->addStretch(1);
    preview_->setCurrentIndex(1);
}

// Goes by the page in view: the message on page 0, the passage's label on page 1.
QString VerseInsertPanel::shownMessage() const {
    return preview_->currentIndex() == 0 ? message_->text() : label_;
}

QString VerseInsertPanel::footer() const { return footer_->text(); }

void VerseInsertPanel::insert() {
    // Return in the field calls this even while the Insert button is disabled, so the check is
    // needed here too.
    if (lines_.isEmpty()) return;
    const QString block = VaultKit::VerseInsertion::block(label_, lines_, true);
    // The callback runs before accept(), so the text has been handed over by the time the dialog
    // reports that it was accepted.
    if (onInsert_) onInsert_(block);
    accept();
}

}  // namespace app
