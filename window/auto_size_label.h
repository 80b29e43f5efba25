// A label that sizes itself to its text whenever the text or font changes, keeping its left and top edges.
#pragma once

#include <QLabel>

class AutoSizeLabel : public QLabel {
    Q_OBJECT

public:
    // A plain-text label, still empty, in the given font and alignment; setCaption gives it its text.
    AutoSizeLabel(const QFont& font, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setCaption(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitToText();
};
