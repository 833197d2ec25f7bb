#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A caption as the panel draws it: every "&" that prefixes a character is left out and
// underlines that character, "&&" stands for one "&", and a final lone "&" is dropped.
struct CaptionText {
    QString text;
    QList<int> underlined; // positions in text
};

CaptionText captionText(const QString& caption);

// The input panel: a fuchsia surface with its caption on one line, centred both ways and
// clipped to the panel, in the panel's font and the window-text colour. The entry field
// and "ДА" are its children.
class InputPanel : public QWidget {
public:
    explicit InputPanel(QWidget* parent);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};
