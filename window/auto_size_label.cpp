// Keeps a label's box fitted to its text, so a counter of more digits grows to the right.
#include "auto_size_label.h"

#include <QEvent>

AutoSizeLabel::AutoSizeLabel(const QFont& font, Qt::Alignment alignment, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(alignment);
    setFont(font);
}

void AutoSizeLabel::setCaption(const QString& text) {
    setText(text);
    adjustSize();
}

void AutoSizeLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        adjustSize();
    }
}
