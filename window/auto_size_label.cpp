// Keeps a label's box fitted to its text, so a counter of more digits grows to the right.
#include "auto_size_label.h"

#include <QEvent>
#include <QStyle>

AutoSizeLabel::AutoSizeLabel(const QFont& font, Qt::Alignment alignment, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(alignment);
    setFont(font);
}

void AutoSizeLabel::setCaption(const QString& text) {
    // The same caption again leaves the text, and so the size, as they are (QLabel does nothing
    // either); a change of font refits the label on its own.
    if (text == this->text()) {
        return;
    }
    setText(text);
    fitToText();
}

void AutoSizeLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitToText();
    }
}

void AutoSizeLabel::fitToText() {
    // Before its first caption the label has nothing to fit.
    if (text().isEmpty()) {
        return;
    }
    // The size QLabel::sizeHint gives a one-line plain text with no frame or indent: the text's
    // bounding box in a 2000-pixel-wide area, aligned as the label aligns it but not centred, tabs
    // expanded, plus the margins. QLabel also works out its minimum size hint on the way, which
    // lays the text out twice more; the captions change with every deal and every score, so it is
    // done here once (what it spares: docs/benchmarks.md). A test holds the size to QLabel's for a
    // table of captions and fonts.
    if (wordWrap() || frameWidth() != 0 || indent() > 0) {
        adjustSize();
        return;
    }
    const QMargins margins = contentsMargins();
    const int hextra = 2 * margin() + margins.left() + margins.right();
    const int vextra = 2 * margin() + margins.top() + margins.bottom();
    // Like QLabel, the text's own direction turns the alignment, not the label's.
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
                      Qt::TextExpandTabs;
    const QRect box = fontMetrics().boundingRect(0, 0, 2000 - hextra, 2000, flags, text());
    resize(QSize(box.width() + hextra, box.height() + vextra).expandedTo(minimumSize()));
}
