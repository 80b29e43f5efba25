// A label that sizes itself to its text whenever the text or font changes, keeping its left and top edges.
#pragma once

#include <QLabel>

class AutoSizeLabel : public QLabel {
    Q_OBJECT

public:
    explicit AutoSizeLabel(const QString& text, QWidget* parent = nullptr);

    void setCaption(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
};
